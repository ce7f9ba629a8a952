// Program entry, the command line and the full initialisation of a game.
#pragma once

namespace quintar {

constexpr const char* kVersionString = "1.30wb TK";

extern int memoryCommandEnabled;

// The value of this file's global at process start.
void ResetStartupState();

// Scans the hash-size options; sets requestedTtBits and switches the memory
// command off when one is found.
void ParseCommandLine(int argc, char** argv);

void PrintBanner();
void PrintAllocationCounters();

// Keys, empty position, geometry, letters, material values and counters.
void ResetBoardForSetUp();

// The start position on a fresh board, as InitializeEngine sets it up
// (without the configuration file and the table).
void SetUpStartPosition();

// Builds everything for a new game, in the fixed order.
void InitializeEngine();

// The whole program: set-up of the streams and the signal, options, banner,
// command loop, counters. Returns the exit status.
int RunEngine(int argc, char** argv);

}  // namespace quintar
