// quintar-bench: searches a fixed set of positions to a fixed depth each and
// prints the nodes and the time of every search and their total. With a
// fixed key seed and a fixed table size the total node count is the
// search's signature: identical from run to run and between builds.
//
//   quintar-bench [DEPTH]     every position to DEPTH instead of its own
//   quintar-bench --perft     leaf nodes per second of two perft counts
//   quintar-bench --positions one line per position: name, depth, FEN
//   quintar-bench --tt-study  the same positions (or others) under every
//                             table scheme (tools/bench/ttstudy.h)
//   quintar-bench --help      the usage, every option of the study too
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/console.h"
#include "board/hashkeys.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "eval/evalparams.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tools/bench/ttstudy.h"
#include "tools/fen.h"
#include "tools/perftcount.h"
#include "tools/searchsetup.h"

namespace {

using namespace quintar;

constexpr i64 kBenchKeySeed = 20240601;
constexpr int kBenchTtBits = 18;
constexpr int kMaxBenchDepth = 30;
// Both sides at or below this material: the engine's turn switches to the
// endgame values.
constexpr i32 kEndgameMaterial = 5000;

struct BenchPosition {
  const char* name;
  const char* fen;
  int depth;
};

constexpr BenchPosition kPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 7},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 6},
    {"queens-gambit", "r1bq1rk1/pp2bppp/2n2n2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - -", 6},
    {"open-centre", "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPP1BPPP/R1BQ1RK1 b - -", 6},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 6},
    {"rook-ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 10},
    {"pawn-ending", "8/8/1p3k2/p1p5/P1P2K2/1P6/8/8 w - -", 12},
    {"back-rank-mate", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 4},
    {"queen-ending", "8/6k1/8/4q3/8/1Q6/5PK1/8 b - -", 9},
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every setting a search reads, put to the same value before each search so
// that no earlier search or build difference can change the tree.
void PrepareSearchState() {
  PrepareDepthOnlySearch();
  SetEngineColor(sideToMove);
}

// Sets the position up the way a game reaches its engine turn: fresh
// evaluation state, seeded keys, an empty table, the endgame flag by
// material and the per-move evaluation set-up.
bool SetupBenchPosition(const char* fen, i64 seed) {
  ResetEvaluationState();
  SetEndgameFlag(0);
  SetKeySeed(seed);
  std::string problem;
  if (!SetupGameFen(fen, &problem)) {
    std::printf("quintar-bench: cannot use FEN (%s): %s\n", problem.c_str(), fen);
    return false;
  }
  // Clear both levels of the table, so every position starts from nothing.
  std::memset(static_cast<void*>(transpositionTable), 0,
              sizeof(TtEntry) * (std::size_t{1} << (nrTtBits + 1)));
  PrepareSearchState();
  if (materialSum[kWhite] <= kEndgameMaterial && materialSum[kBlack] <= kEndgameMaterial) {
    SetEndgameFlag(1);
  }
  PrepareEvaluation();
  return true;
}

int RunSearchBench(int depthOverride) {
  SetOutputEnabled(false);
  SetRequestedTtBits(kBenchTtBits);
  InitTranspositionTable();
  SetOutputEnabled(true);
  std::uint64_t totalNodes = 0;
  double totalSeconds = 0.0;
  for (const BenchPosition& position : kPositions) {
    const int depth = depthOverride > 0 ? depthOverride : position.depth;
    Move best{};
    i16 score = 0;
    u32 nodes = 0;
    double seconds = 0.0;
    SetOutputEnabled(false);
    const bool ready = SetupBenchPosition(position.fen, kBenchKeySeed);
    if (ready) {
      const auto start = std::chrono::steady_clock::now();
      RootSearch(static_cast<i8>(depth), &best, &score);
      seconds = SecondsSince(start);
      nodes = nodeCount;
    }
    SetOutputEnabled(true);
    if (!ready) {
      std::printf("quintar-bench: cannot set up %s\n", position.name);
      return 2;
    }
    totalNodes += nodes;
    totalSeconds += seconds;
    std::printf("%-16s depth %2d  %10lu nodes  %8.3f s  score %6d\n", position.name, depth,
                static_cast<unsigned long>(nodes), seconds, score);
  }
  const double nps = totalSeconds > 0.0 ? static_cast<double>(totalNodes) / totalSeconds : 0.0;
  std::printf("bench: %llu nodes %llu nps\n", static_cast<unsigned long long>(totalNodes),
              static_cast<unsigned long long>(nps));
  return 0;
}

int RunPerftBench() {
  struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
  };
  constexpr PerftCase kCases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4},
  };
  std::uint64_t totalLeaves = 0;
  double totalSeconds = 0.0;
  for (const PerftCase& c : kCases) {
    SetOutputEnabled(false);
    ResetEvaluationState();
    SetKeySeed(kBenchKeySeed);
    std::string problem;
    const bool ready = SetupGameFen(c.fen, &problem);
    SetOutputEnabled(true);
    if (!ready) {
      std::printf("quintar-bench: cannot use FEN (%s): %s\n", problem.c_str(), c.fen);
      return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t leaves = PerftCount(c.depth);
    const double seconds = SecondsSince(start);
    totalLeaves += leaves;
    totalSeconds += seconds;
    std::printf("perft %-10s depth %d  %12llu leaves  %8.3f s  %12.0f leaves/s\n", c.name, c.depth,
                static_cast<unsigned long long>(leaves), seconds,
                seconds > 0.0 ? static_cast<double>(leaves) / seconds : 0.0);
  }
  const double lps = totalSeconds > 0.0 ? static_cast<double>(totalLeaves) / totalSeconds : 0.0;
  std::printf("perft: %llu leaves %llu leaves/s\n", static_cast<unsigned long long>(totalLeaves),
              static_cast<unsigned long long>(lps));
  return 0;
}

// The positions themselves, for tools that set them up in other engines.
int ListPositions() {
  for (const BenchPosition& position : kPositions) {
    std::printf("%s %d %s\n", position.name, position.depth, position.fen);
  }
  return 0;
}

void PrintUsage() {
  std::printf(
      "usage: quintar-bench [DEPTH | --perft | --positions | --tt-study [options] | --help]\n"
      "  DEPTH         every bench position to DEPTH (1 to %d) instead of its own\n"
      "  --perft       leaf nodes per second of two perft counts\n"
      "  --positions   the bench positions, one a line: name, depth, FEN\n"
      "  --tt-study    the replacement-scheme study, with these options:\n",
      kMaxBenchDepth);
  PrintTtStudyUsage();
}

int Usage() {
  PrintUsage();
  return 2;
}

// The table study searches the same positions (or a file's), set up the
// same way.
const char* BenchName(int index) { return kPositions[index].name; }
const char* BenchFen(int index) { return kPositions[index].fen; }
int BenchDepth(int index) { return kPositions[index].depth; }
bool BenchSetup(const std::string& fen, i64 seed) { return SetupBenchPosition(fen.c_str(), seed); }

// A position the study may search: one a game can reach, with a move to
// make. The check leaves the engine's state as a set-up does, which every
// search of the study replaces with its own.
bool BenchCheck(const std::string& fen, std::string* problem) {
  SetOutputEnabled(false);
  SetKeySeed(kBenchKeySeed);
  const bool usable = SetupGameFen(fen, problem);
  SetOutputEnabled(true);
  return usable;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--tt-study") == 0) {
    const StudyBench bench{static_cast<int>(std::size(kPositions)),
                           BenchName,
                           BenchFen,
                           BenchDepth,
                           BenchSetup,
                           BenchCheck,
                           kBenchKeySeed};
    return RunTtStudy(argc - 2, argv + 2, argv[0], bench);
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage();
    return 0;
  }
  if (argc > 2) return Usage();
  if (argc == 2 && std::strcmp(argv[1], "--perft") == 0) return RunPerftBench();
  if (argc == 2 && std::strcmp(argv[1], "--positions") == 0) return ListPositions();
  int depth = 0;
  if (argc == 2) {
    char* end = nullptr;
    const long value = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || value < 1 || value > kMaxBenchDepth) return Usage();
    depth = static_cast<int>(value);
  }
  return RunSearchBench(depth);
}
