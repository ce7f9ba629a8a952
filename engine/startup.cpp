#include "engine/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/moveinput.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

int memoryCommandEnabled = 1;

void ResetStartupState() { memoryCommandEnabled = 1; }

namespace {

// The hash-size options of the command line and the table bits each selects.
struct HashOption {
  const char* argument;
  int bits;
};
constexpr HashOption kHashOptions[] = {
    {"-hash-3", 16},  {"-hash-6", 17},  {"-hash-12", 18},  {"-hash-22", 20},
    {"-hash-32", 19}, {"-hash-82", 22}, {"-hash-164", 23},
};

// An interrupt changes nothing: the handler only puts itself back.
void IgnoreInterrupt(int signalNumber) { std::signal(signalNumber, IgnoreInterrupt); }

// Takes a fixed key seed from QUINTAR_KEY_SEED when it holds a decimal
// number, so that tests and scripted runs draw the same keys every time.
void ReadKeySeedFromEnvironment() {
  const char* text = std::getenv("QUINTAR_KEY_SEED");
  if (text == nullptr || *text == '\0') return;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end == '\0' && value >= 0) keySeedOverride = value;
}

}  // namespace

// Every hash-size option sets the requested table bits and switches the
// memory command off; the argument after an option is never examined.
void ParseCommandLine(int argc, char** argv) {
  int i = 1;
  while (i < argc) {
    const HashOption* match = nullptr;
    for (const HashOption& option : kHashOptions) {
      if (std::strcmp(argv[i], option.argument) == 0) match = &option;
    }
    if (match == nullptr) {
      i += 1;
      continue;
    }
    memoryCommandEnabled = 0;
    requestedTtBits = match->bits;
    i += 2;
  }
}

void PrintBanner() {
  std::printf("\nQuintar chess engine v%s\n", kVersionString);
  std::printf("------------------------------\n");
  std::printf("by T.Kestrel\n");
  std::printf("an xboard/WinBoard protocol engine\n");
}

void PrintAllocationCounters() {
  std::printf("Allocated move lists: %d\n", allocatedMoveLists);
  std::printf("Allocated path moves: %d\n", allocatedPathMoves);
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

// The full initialisation of a game: configuration, table, keys, empty
// board, geometry, letters, material, counters, start position, code
// tables, one scaling pass, then the per-game flags. Runs at every "new"
// and at the first "go".
void InitializeEngine() {
  ReadConfigFile("quintar.ini");
  InitTranspositionTable();
  ResetBoardForSetUp();
  SetupStartPosition();
  // One scaling pass for every piece placed, and one more.
  ScalePieceSquareSources(pieceCount[kWhite] + pieceCount[kBlack]);
  BuildCodeTables();
  ScalePieceSquareSources();
  newGameFlag = 1;
  SetForceMode(0);
  depthLimit = 96;
  moveCount = 0;
  moveTimeBudget = 0;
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
  std::printf("\n--------\n");
  std::printf("\nThis version of Quintar is Winboard only!.\n");
  std::printf("\nIt must be loaded into a Winboard compatible\n");
  std::printf("\nchess gui interface.\n\n");
  std::printf("Type 'quit' to terminate\n\n");
  std::printf("\n> ");

  CommandLoop();
  PrintAllocationCounters();
  return 0;
}

}  // namespace quintar
