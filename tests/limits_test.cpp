// The limits a GUI sets: time controls as the clients write them (minutes
// and seconds, fractions), a depth alone or nothing at all, node budgets
// ("nps"), and the memory the engine may use ("memory").
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/commandloop.h"
#include "engine/memorylimit.h"
#include "engine/protocolinput.h"
#include "engine/startup.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using test::Clock;
using test::MillisecondsSince;

// One thinking line: depth, score, centiseconds, nodes.
struct Thinking {
  int depth = 0, score = 0, centiseconds = 0;
  unsigned long nodes = 0;
};

// The thinking lines of an output (prompts in front taken off).
std::vector<Thinking> ThinkingLines(const std::string& output) {
  std::vector<Thinking> found;
  for (std::string line : test::Lines(output)) {
    while (line.compare(0, 2, "> ") == 0) line.erase(0, 2);
    Thinking t;
    char next = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %lu %c", &t.depth, &t.score, &t.centiseconds, &t.nodes,
                    &next) == 5) {
      found.push_back(t);
    }
  }
  return found;
}

// ------------------------------------------------------------ pure parts

TEST(Limits, LevelReadsMinutesSecondsAndFractions) {
  struct Case {
    const char* line;
    int read;
    int moves;
    i64 baseMs, incrementMs;  // -1: left as it was
  };
  const Case cases[] = {
      {"level 40 5 0", 3, 40, 300000, 0},
      {"level 0 2:00 1", 3, 0, 120000, 1000},  // xboard's -tc 2:00 -inc 1
      {"level 40 0:30 0", 3, 40, 30000, 0},
      {"level 0 1:30.5 0.25", 3, 0, 90500, 250},
      {"level 0 0.5 1.5", 3, 0, 30000, 1500},  // half a minute, a second and a half
      {"level 0 2 0.1\n", 3, 0, 120000, 100},
      {"level 60 15", 2, 60, 900000, -1},  // no increment: it keeps its value
      {"level 40", 1, 40, -1, -1},
      {"level 40 5x 1", 1, 40, -1, -1},  // not a time: it and what follows are not read
      {"level 40 2: 1", 1, 40, -1, -1},
      {"level 40.5 5 0", 0, -1, -1, -1},
      {"level", 0, -1, -1, -1},
      {"level 1 -5 -1", 3, 1, 0, 0},  // no negative times
      {"level 0 99999999999999999 0", 3, 0, 1000000000000LL * 60000, 0},
  };
  for (const Case& c : cases) {
    LevelControl level{-1, -1, -1};
    EXPECT_EQ(ParseLevel(c.line, &level), c.read) << c.line;
    EXPECT_EQ(level.moves, c.moves) << c.line;
    EXPECT_EQ(level.baseMs, c.baseMs) << c.line;
    EXPECT_EQ(level.incrementMs, c.incrementMs) << c.line;
  }
}

TEST(Limits, StReadsSecondsWithTheirFraction) {
  struct Case {
    const char* line;
    bool read;
    i64 ms;
  };
  const Case cases[] = {
      {"st 5", true, 5000},
      {"st 0.3", true, 300},
      {"st 0.99", true, 990},
      {"st 1.5", true, 1500},
      {"st 0.01", true, 10},  // python-chess's smallest
      {"st 0.30000000000000004", true, 300},
      {"st 0.0004", true, 0},
      {"st 0.0005", true, 1},  // to the nearest millisecond
      {"st .5", true, 500},
      {"st -2", true, 0},
      {"st 2147483648", true, 2147483648000LL},  // beyond the 32-bit budget, kept exactly
      {"st", false, -1},
      {"st five", false, -1},
      {"st 1:30", false, -1},  // st has no minutes
  };
  for (const Case& c : cases) {
    i64 ms = -1;
    EXPECT_EQ(ParseMoveTime(c.line, &ms), c.read) << c.line;
    EXPECT_EQ(ms, c.ms) << c.line;
  }
}

TEST(Limits, NodeBudgetIsNodesTimesSeconds) {
  struct Case {
    i64 budgetMs, nodesPerSecond, nodes;
  };
  const Case cases[] = {
      {8000, 10000, 80000},        // the protocol's example: st 8, nps 10000
      {5000000000LL, 1, 5000000},  // python-chess: nps 1, st 5000000
      {1000, 1, 1},
      {300, 1000, 300},
      {1500, 3, 4},  // rounded down
      {0, 1000, 0},
      {-50, 1000, 0},
      {1000, 0, 0},
      {2147483647, 2147483647, kMaxNodeBudget},
      {999, 9000000000LL, kMaxNodeBudget},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NodeBudget(c.budgetMs, c.nodesPerSecond), c.nodes)
        << c.budgetMs << " " << c.nodesPerSecond;
  }
}

TEST(Limits, MemoryChoosesTheLargestTableThatFitsBesideTheEngine) {
  constexpr i64 MB = kMegabyte;
  struct Case {
    i64 limit, engine;
    int bits;
  };
  const Case cases[] = {
      // A table of 2^bits entries takes 20 x 2^bits bytes: 2^21 take 40 MB.
      {68 * MB, 4 * MB, 21},  // xboard's default: 40 MB, not 80
      {44 * MB, 4 * MB, 21},  // 40 + 4 is exactly the limit
      {44 * MB - 1, 4 * MB, 20},
      {132 * MB, 4 * MB, 22},  // 80 MB
      {256 * MB, 4 * MB, 23},  // 160 MB
      {1024 * MB, 4 * MB, 25},
      {5 * MB, 4 * MB, 15},
      {4 * MB, 4 * MB, kSmallestMemoryTtBits},  // nothing fits: the smallest
      {1 * MB, 4 * MB, kSmallestMemoryTtBits},
      {0, 4 * MB, kSmallestMemoryTtBits},
      {-5 * MB, 4 * MB, kSmallestMemoryTtBits},
      {68 * MB, 0, 21},
      {2147483647LL * MB, 4 * MB, kLargestMemoryTtBits},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TtBitsForMemory(c.limit, c.engine), c.bits) << c.limit << " " << c.engine;
  }
}

// ------------------------------------------------ budgets of the commands

TEST(Limits, EveryClockCommandGivesItsBudget) {
  struct Case {
    const char* lines;
    i32 budget;
    int depth;
  };
  const Case cases[] = {
      // timeAdjust 0 below: a hundredth of the clock plus the increment.
      {"level 0 2:00 1\ntime 12000\n", 2200, 96},  // the increment stays
      {"level 0 2 1\ntime 12000\n", 2200, 96},
      {"level 40 0:30 0\ntime 3000\n", 300, 96},
      {"level 0 1 0.5\ntime 6000\n", 1100, 96},
      {"level 40 0:30 0\n", 300, 96},  // before any "time": the full base
      {"st 0.3\n", 300, 96},
      {"st 0.99\n", 990, 96},
      {"st 1.5\n", 1500, 96},
      {"st 1.5\ntime 100\n", 1000, 96},  // the clock holds less
      // A depth limit alone searches to the depth; with a clock it keeps to
      // both.
      {"sd 4\n", kDepthOnlyBudget, 4},
      {"st 1\nsd 4\n", 1000, 4},
      {"sd 4\nst 1\n", 1000, 4},
      {"level 40 5 0\nsd 6\ntime 30000\n", 3000, 6},
      {"level 40 5 0\ntime 30000\nsd 6\n", 3000, 6},
      // A new game with no clock command: the default per move.
      {"new\n", kDefaultMoveBudgetMs, 96},
      {"sd 4\nnew\n", kDefaultMoveBudgetMs, 96},  // "new" lifts the depth limit
      // A new game keeps the time control: "st", or "level" from its base.
      {"st 2\nnew\n", 2000, 96},
      {"st 0.5\nnew\nsd 3\n", 500, 3},
      {"level 40 5 0\ntime 1000\nnew\n", 3000, 96},
      {"level 40 5 0\nst 1\nlevel 40 1 0\nnew\n", 600, 96},
      // No "new" (GNOME Chess, Scid): the game that the first move starts
      // has the same budgets.
      {"force\ne2e4\n", kDefaultMoveBudgetMs, 96},
      {"random\nsd 4\nforce\ne2e4\n", kDepthOnlyBudget, 4},
      {"st 2\nforce\ne2e4\n", 2000, 96},
      {"level 40 5 0\ntime 30000\nforce\ne2e4\n", 3000, 96},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    timeAdjust = 0;
    test::RunCommands(c.lines);
    EXPECT_EQ(moveTimeBudget, c.budget) << c.lines;
    EXPECT_EQ(depthLimit, c.depth) << c.lines;
  }
}

TEST(Limits, NpsLastsOneGame) {
  struct Case {
    const char* lines;
    i64 nodesPerSecond;
  };
  const Case cases[] = {
      {"nps 1000\n", 1000},      {"nps 1\nst 20000\n", 1},  {"nps 1000\nnps 0\n", 0},
      {"nps 1000\nnps -5\n", 0}, {"nps 1000\nnps\n", 1000}, {"nps 1000\nnew\n", 0},
      {"new\nnps 250\n", 250},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    test::RunCommands(c.lines);
    EXPECT_EQ(nodesPerSecond, c.nodesPerSecond) << c.lines;
  }
}

// ---------------------------------------------- through standard input

// Runs the binary on the lines and returns its output (a guard of 60 s
// against a hang, by the test driver).
std::string RunBinary(const std::string& input, const std::string& workdir = "") {
  const test::ProcessResult run = test::RunEngine(input, {}, workdir);
  EXPECT_EQ(run.status, 0) << input;
  return run.output;
}

TEST(Limits, EveryKindOfLimitGivesASearchedMove) {
  struct Case {
    const char* name;
    const char* lines;
    int depth;  // the deepest iteration, where it is fixed; 0 otherwise
  };
  const Case cases[] = {
      {"a depth alone", "new\nsd 4\ne2e4\n", 4},
      {"a depth before the game", "sd 3\nnew\nsd 3\ne2e4\n", 3},
      {"st 0.3", "new\nst 0.3\ne2e4\n", 0},
      {"st 0.99", "new\nst 0.99\ne2e4\n", 0},
      {"level in minutes:seconds", "new\nlevel 0 0:30 0.5\ntime 3000\notim 3000\ne2e4\n", 0},
      {"nodes as python-chess asks", "new\nnps 1\nst 3000\ne2e4\n", 0},
  };
  for (const Case& c : cases) {
    const Clock::time_point start = Clock::now();
    const std::string out = RunBinary(c.lines);
    EXPECT_LT(MillisecondsSince(start), 20000) << c.name;  // a guard against hangs only
    EXPECT_EQ(test::EngineMoves(out).size(), 1u) << c.name << out;
    const std::vector<Thinking> lines = ThinkingLines(out);
    ASSERT_FALSE(lines.empty()) << c.name << out;
    if (c.depth != 0) {
      EXPECT_EQ(lines.back().depth, c.depth) << c.name << out;
    }
  }
}

TEST(Limits, WithNoLimitAtAllTheDefaultBudgetGivesASearchedReply) {
  // A player at the terminal: no clock, no depth.
  const Clock::time_point start = Clock::now();
  const std::string out = RunBinary("new\ne2e4\n");
  const int ms = MillisecondsSince(start);
  EXPECT_LT(ms, 20000);  // a guard against hangs only
  EXPECT_EQ(test::EngineMoves(out).size(), 1u) << out;
  const std::vector<Thinking> lines = ThinkingLines(out);
  ASSERT_FALSE(lines.empty()) << out;
  EXPECT_GE(lines.back().depth, 3) << out;
}

TEST(Limits, NodeLimitedPlayRepeatsExactly) {
  // Two replies at 20000 nodes each (nps 1000, st 20) and a move at 3000
  // nodes the way python-chess asks: the same output, thinking times included.
  const std::string input = "new\npost\nnps 1000\nst 20\ne2e4\nd2d4\nforce\nnps 1\nst 3000\ngo\n";
  const std::string first = RunBinary(input);
  EXPECT_EQ(test::EngineMoves(first).size(), 3u) << first;
  EXPECT_EQ(RunBinary(input), first);
}

TEST(Limits, ANodeBudgetEndsTheSearchWhereItIsSpent) {
  // The statistics line gives the nodes of each search.
  struct Case {
    const char* limit;
    unsigned long nodes;
    unsigned long nodesPerSecond;
    const char* settings;
    const char* game;
    bool thinks;  // whether an iteration completes and prints its line
  };
  constexpr const char* kReply = "e2e4\n";
  // Pawns worth more than minor pieces: the capture sequences below the
  // first ply run to millions of nodes, which the budget must cut short.
  constexpr const char* kDearPawns = "*pawn_value 590\n";
  constexpr const char* kCastledKiwipete =
      "force\nsetboard r4rk1/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/2KR3R w - - 2 2\ngo\n";
  const Case cases[] = {
      {"nps 1\nst 3000\n", 3000, 1, "", kReply, true},
      {"nps 1000\nst 20\n", 20000, 1000, "", kReply, true},
      {"nps 500\nst 0.5\n", 250, 500, "", kReply, true},
      {"nps 1\nst 3000\n", 3000, 1, kDearPawns, kCastledKiwipete, false},
  };
  for (const Case& c : cases) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir, "quintar.ini", std::string("*show_hash_stats 1\n") + c.settings);
    const std::string out = RunBinary(std::string("new\n") + c.limit + c.game, dir);
    unsigned long nodes = 0;
    for (const std::string& line : test::Lines(out)) {
      unsigned long n = 0;
      if (line.find(" nodes (int:") != std::string::npos &&
          std::sscanf(line.c_str(), "%lu", &n) == 1) {
        nodes = n;
      }
    }
    EXPECT_GE(nodes, c.nodes) << c.limit << out;
    EXPECT_LE(nodes, c.nodes + 64) << c.limit << out;
    // The thinking lines count the nodes as time. (The budget ends the
    // dear pawns' first iteration, which leaves no line.)
    const std::vector<Thinking> lines = ThinkingLines(out);
    if (c.thinks) {
      EXPECT_FALSE(lines.empty()) << c.limit << out;
    }
    for (const Thinking& t : lines) {
      EXPECT_EQ(static_cast<unsigned long>(t.centiseconds), t.nodes * 100 / c.nodesPerSecond)
          << c.limit << out;
    }
  }
}

// The resident memory of a process in bytes apart from its table of
// `tableBytes`, from /proc/PID/smaps. A table in a mapping of its own (as
// large as the table, or up to a huge page more for the alignment) is left
// out with whatever of it is resident; without such a mapping the table is
// taken to lie in the heap, wholly resident.
i64 ResidentBytesBesideTable(pid_t pid, i64 tableBytes) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  i64 total = 0, table = -1, mappingBytes = 0;
  while (std::getline(smaps, line)) {
    unsigned long long start = 0, end = 0, kilobytes = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2) {
      mappingBytes = static_cast<i64>(end - start);
    } else if (std::sscanf(line.c_str(), "Rss: %llu kB", &kilobytes) == 1) {
      total += static_cast<i64>(kilobytes) * 1024;
      if (table < 0 && mappingBytes >= tableBytes &&
          mappingBytes <= tableBytes + (i64{2} << 20) + 4096) {
        table = static_cast<i64>(kilobytes) * 1024;
      }
    }
  }
  return total - (table >= 0 ? table : tableBytes);
}

// The engine's own memory and the whole table must fit: the table's pages
// may become resident only as the search touches them.
TEST(Limits, MemoryKeepsTheEngineWithinTheLimitWithTheLargestTable) {
  for (const int megabytes : {1, 12, 30, 68, 132}) {
    test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
    test::Send(p, "xboard\nmemory " + std::to_string(megabytes) + "\nnew\nping 1\n");
    ASSERT_TRUE(test::ReadUntil(p, "pong 1\n")) << megabytes;
    unsigned long entries = 0, bytes = 0;
    const std::size_t at = p.transcript.find("Initializing transposition table (");
    ASSERT_NE(at, std::string::npos) << p.transcript;
    ASSERT_EQ(std::sscanf(p.transcript.c_str() + at,
                          "Initializing transposition table (%lu entries * 20) --> %lu bytes",
                          &entries, &bytes),
              2);
    const i64 own = ResidentBytesBesideTable(p.pid, static_cast<i64>(bytes));
    test::Send(p, "quit\n");
    EXPECT_EQ(test::FinishEngine(p), 0);

    const i64 limit = megabytes * kMegabyte;
    const i64 table = static_cast<i64>(bytes);
    if (entries == (1UL << kSmallestMemoryTtBits)) {
      // The smallest table: no larger one would have fitted.
      EXPECT_GT(own + 2 * table + kSearchReserveBytes, limit) << megabytes;
      continue;
    }
    EXPECT_LE(own + table, limit) << megabytes << " MB: " << bytes << " bytes of table";
    // A table twice the size would not have fitted (beside the reserve).
    EXPECT_GT(own + 2 * table + kSearchReserveBytes + kMegabyte, limit)
        << megabytes << " MB: " << bytes << " bytes of table";
  }
}

TEST(Limits, MemoryChangesNothingWhileItIsSwitchedOff) {
  test::ResetEngineState();
  memoryCommandEnabled = 0;
  test::RunCommands("memory 5\n");
  EXPECT_EQ(requestedTtBits, 0);
  test::ResetEngineState();
  test::RunCommands("memory\n");  // no number
  EXPECT_EQ(requestedTtBits, 0);
}

}  // namespace
}  // namespace quintar
