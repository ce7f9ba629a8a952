// Start-up: the lines printed at start and at the end of input, the
// hash-size options, the interrupt signal and the full initialisation.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/moveinput.h"
#include "engine/startup.h"
#include "search/movelists.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

// The first five tests run the real binary and compare what it prints: RunEngine feeds it a whole
// script at once, while StartEngine keeps it open for the test that sends signals. The last two
// call InitializeEngine and ParseCommandLine inside the test process and read the engine's
// globals, so they reset those first. This text ends with the first prompt, so a test appends
// whatever the engine prints next.
const std::string kStartupText =
    "\nQuintar chess engine v1.30wb TK\n"
    "------------------------------\n"
    "by T.Kestrel\n"
    "an xboard/WinBoard protocol engine\n"
    "\n--------\n"
    "\nThis version of Quintar is Winboard only!.\n"
    "\nIt must be loaded into a Winboard compatible\n"
    "\nchess gui interface.\n\n"
    "Type 'quit' to terminate\n\n"
    "\n> ";
// Printed when the input runs out, but not after "quit".
const std::string kCounters = "Allocated move lists: 0\nAllocated path moves: 0\n";

TEST(Startup, EndOfInputAtOncePrintsTheStartLinesAndBothCounters) {
  const test::ProcessResult run = test::RunEngine("");
  EXPECT_EQ(run.output, kStartupText + kCounters);
  EXPECT_EQ(run.status, 0);
}

TEST(Startup, QuitEndsAtOnceWithoutTheCounters) {
  // The "new" after "quit" must stay unread; any settings it printed would break the exact
  // comparison.
  const test::ProcessResult run = test::RunEngine("quit\nnew\n");
  EXPECT_EQ(run.output, kStartupText + "\n> \nquintar terminating!\n");
  EXPECT_EQ(run.status, 0);
}

// The table size each command line selects, seen in the settings printed
// by "new"; "memory 1" (the smallest table, 8 bits) only counts while no
// option was given.
TEST(Startup, HashOptionsSelectTheTableBitsAndSwitchTheMemoryCommandOff) {
  struct Case {
    std::vector<std::string> args;
    int bits;
  };
  // An unknown word skips nothing, so "x" leaves "-hash-6" to count and gives 17. A known option
  // swallows its neighbour: after "-hash-12", "-hash-82" is lost and 18 stays, but with "third"
  // between them it counts and gives 22.
  const Case cases[] = {
      {{}, 8},  // no option: the memory command decides
      {{"-hash-3"}, 16},
      {{"-hash-6"}, 17},
      {{"-hash-12"}, 18},
      {{"-hash-22"}, 20},
      {{"-hash-32"}, 19},
      {{"-hash-82"}, 22},
      {{"-hash-164"}, 23},
      {{"-hash-12", "anything"}, 18},
      {{"-hash-12", "-hash-82"}, 18},  // the word after an option is skipped
      {{"-hash-12", "third", "-hash-82"}, 22},
      {{"-hash-32", "x", "-hash-3"}, 16},  // a later option overrides
      {{"-hash-32x", "-HASH-3"}, 8},       // exact, case-sensitive matches only
      {{"x", "-hash-6"}, 17},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    const test::ProcessResult run = test::RunEngine("memory 1\nnew\n", c.args);
    // The space before the number and the newline after it pin the value, so an expected 8 cannot
    // match a printed 18.
    EXPECT_NE(run.output.find("Choosing default nrTtBits " + std::to_string(c.bits) + "\n"),
              std::string::npos)
        << label;
    EXPECT_EQ(run.status, 0) << label;
  }
}

TEST(Startup, WithoutOptionsNewUsesNineteenBits) {
  const test::ProcessResult run = test::RunEngine("new\n");
  EXPECT_NE(run.output.find("Choosing default nrTtBits 19\n"), std::string::npos);
  // 19 bits make 2^19 = 524288 entries, and at 20 bytes each that is 10485760 bytes.
  EXPECT_NE(run.output.find("(524288 entries * 20) --> 10485760 bytes"), std::string::npos);
}

TEST(Startup, AnInterruptChangesNothing) {
  const std::string dir = test::MakeTempDir();
  test::EngineProcess engine = test::StartEngine(QUINTAR_BINARY, dir);
  // By default SIGINT ends a process, so the test waits for the prompt before it sends one.
  ASSERT_TRUE(test::ReadUntil(engine, "Type 'quit' to terminate\n\n\n> "));
  ASSERT_EQ(kill(engine.pid, SIGINT), 0);
  ASSERT_EQ(kill(engine.pid, SIGINT), 0);  // the handler is in place again
  test::Send(engine, "ping 7\n");
  // The answer shows that the command loop still reads its input after the signals.
  ASSERT_TRUE(test::ReadUntil(engine, "pong 7\n"));
  EXPECT_EQ(test::FinishEngine(engine), 0);
  // Comparing the whole transcript also proves that the signals printed nothing.
  EXPECT_EQ(engine.transcript, kStartupText + "\n> pong 7\n" + kCounters);
}

TEST(Startup, InitializeEngineSetsUpANewGame) {
  test::ResetEngineState();
  // These values all differ from the ones expected below, so no check can pass on a leftover.
  depthLimit = 5;
  moveCount = 7;
  moveTimeBudget = 1234;
  forceMode = 1;
  allocatedMoveLists = 3;
  test::WithInput("", "", [] { InitializeEngine(); });
  EXPECT_EQ(PositionToFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(newGameFlag, 1);
  EXPECT_EQ(forceMode, 0);
  EXPECT_EQ(depthLimit, 96);
  EXPECT_EQ(moveCount, 0);
  EXPECT_EQ(moveTimeBudget, kDefaultMoveBudgetMs);  // no clock command came
  EXPECT_EQ(allocatedMoveLists, 0);
  EXPECT_EQ(allocatedPathMoves, 0);
  // The set-up announces 19 bits, but a two-level table splits its entries into two halves, which
  // leaves 18 bits to index each level.
  EXPECT_EQ(nrTtBits, 18);
  // The FEN shows only the squares; this also checks the list order, with White's king at index 7.
  EXPECT_EQ(pieceList[kWhite][7].piece, kKing | kWhiteBit);
}

TEST(Startup, ParseCommandLineLeavesTheMemoryCommandOnWithoutOptions) {
  test::ResetEngineState();
  // Writable arrays, because argv holds plain char pointers, which cannot point to string
  // literals.
  char program[] = "quintar", other[] = "-hash-7";
  char* argv[] = {program, other, nullptr};
  ParseCommandLine(2, argv);
  EXPECT_EQ(memoryCommandEnabled, 1);
  // Zero means that no size was requested, and the table set-up then falls back to its default.
  EXPECT_EQ(requestedTtBits, 0);
  char option[] = "-hash-164";
  char* argv2[] = {program, option, nullptr};
  // No reset in between: the first call left 1 and 0, so the new values can only come from this
  // option.
  ParseCommandLine(2, argv2);
  EXPECT_EQ(memoryCommandEnabled, 0);
  EXPECT_EQ(requestedTtBits, 23);
}

}  // namespace
}  // namespace quintar
