// What every fuzz target shares: the process put back to its state at
// start before each input, the command loop run on a byte string as its
// standard input, and a working file for quintar.ini.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quintar::fuzz {

// Deepest search of a fuzz run, so that one input takes milliseconds (the
// analyze command's depth 96 included): 2 unless a target lowers it.
extern int searchDepthCap;
// Most nodes of one search (200,000 unless a target changes it; -1 for no
// cap): a configuration that makes pawns worth more than pieces lets even a
// depth-1 search run to millions of quiescence nodes.
extern long long searchNodeCapForFuzz;
// Table bits of the fuzz build: 1024 entries, whatever the input asks.
constexpr int kFuzzTableBits = 10;

// Done once per process: output to /dev/null (unless QUINTAR_FUZZ_OUTPUT
// is set), a private directory for the configuration file.
void Initialize();

// Puts every global the engine keeps back to its value at process start
// (the key seed fixed, so runs repeat).
void ResetProcessState();

// Writes the bytes as the quintar.ini that "new" reads; Removes it with
// an empty string.
void WriteConfigFile(const std::string& text);

// Resets the process and runs the command loop with the bytes as standard
// input until they end or "quit" (which ends the process in a real run):
// the UCI session when the first line is "uci", as in the engine.
// Traps when a move list or path node is left allocated.
void RunSession(const std::string& input);

// The same with the descriptor (a pipe, say) as standard input: the
// engine reads it as live input, so the watches of its searches run.
void RunSessionOnStandardInput(int descriptor);

}  // namespace quintar::fuzz
