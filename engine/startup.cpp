#include "engine/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/console.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/moveinput.h"
#include "engine/uciloop.h"
#include "engine/ucioptions.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

int memoryCommandEnabled = 1;

void ResetStartupState() { memoryCommandEnabled = 1; }

namespace {

// The hash-size option "-hash-N" of a size in kHashSizes, or null.
const HashSize* HashOption(const char* argument) {
  for (const HashSize& size : kHashSizes) {
    char option[24];
    std::snprintf(option, sizeof option, "-hash-%d", size.megabytes);
    if (std::strcmp(argument, option) == 0) return &size;
  }
  return nullptr;
}

// An interrupt changes nothing: the handler only puts itself back.
void IgnoreInterrupt(int signalNumber) { std::signal(signalNumber, IgnoreInterrupt); }

// Takes a fixed key seed from QUINTAR_KEY_SEED when it holds a decimal
// number, so that tests and scripted runs draw the same keys every time.
void ReadKeySeedFromEnvironment() {
  const char* text = std::getenv("QUINTAR_KEY_SEED");
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end == '\0' && value >= 0) SetKeySeed(value);
}

}  // namespace

// Every hash-size option sets the requested table bits and switches the
// memory command off; the argument after an option is never examined.
void ParseCommandLine(int argc, char** argv) {
  int i = 1;
  while (i < argc) {
    const HashSize* match = HashOption(argv[i]);
    if (match == nullptr) {
      i += 1;
      continue;
    }
    memoryCommandEnabled = 0;
    SetRequestedTtBits(match->bits);
    i += 2;
  }
}

void PrintBanner() {
  Print("\nQuintar chess engine v%s\n", kVersionString);
  Print("------------------------------\n");
  Print("by T.Kestrel\n");
  Print("an xboard/WinBoard protocol engine\n");
}

void PrintAllocationCounters() {
  Print("Allocated move lists: %d\n", allocatedMoveLists);
  Print("Allocated path moves: %d\n", allocatedPathMoves);
}

// New keys (with their self-test), an empty position, the geometry, the
// piece letters, the material values and zeroed allocation counters: the
// part of a game's initialisation that every set-up of a position shares.
void ResetBoardForSetUp() {
  FillHashKeys();
  CheckHashKeys();
  ResetPosition();
  ClearHistory();
  BuildGeometry();
  FillPieceLetters();
  SetupMaterialValues();
  ResetAllocationCounters();
}

// A fresh board with the start position, as a new game has it: keys,
// geometry, letters, material, counters, the pieces, the code tables and
// the scaling passes (one for every piece placed, and one more).
void SetUpStartPosition() {
  ResetBoardForSetUp();
  SetupStartPosition();
  ScalePieceSquareSources(pieceCount[kWhite] + pieceCount[kBlack]);
  BuildCodeTables();
  ScalePieceSquareSources();
}

// The full initialisation of a game: configuration, table, keys, empty
// board, geometry, letters, material, counters, start position, code
// tables, one scaling pass, then the per-game flags. Runs at every "new"
// and at the first "go".
void InitializeEngine() {
  ReadConfigFile("quintar.ini");
  ApplyUciSettings();
  InitTranspositionTable();
  ApplyUciTableLayout();
  SetUpStartPosition();
  newGameFlag = 1;
  SetForceMode(0);
  SetDepthLimit(kMaxDepthLimit);
  moveCount = 0;
  StartGameTimeControl();
}

// Unbuffered streams, the interrupt ignored, the options read, the banner
// and the start-up lines, then the command loop; the counters are printed
// when the loop returns. Always returns 0.
int RunEngine(int argc, char** argv) {
  SetEngineColor(kBlack);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::signal(SIGINT, IgnoreInterrupt);
  ReadKeySeedFromEnvironment();
  ParseCommandLine(argc, argv);

  PrintBanner();
  Print("\n--------\n");
  Print("\nThis version of Quintar is Winboard only!.\n");
  Print("\nIt must be loaded into a Winboard compatible\n");
  Print("\nchess gui interface.\n\n");
  Print("Type 'quit' to terminate\n\n");
  Print("\n> ");

  // The first command chooses the protocol for the life of the process.
  if (NextLineIsUci()) {
    RunUciSession();
  } else {
    CommandLoop();
  }
  PrintAllocationCounters();
  return 0;
}

}  // namespace quintar
