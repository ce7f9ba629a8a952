// The transposition table: set-up printout, packing of entries, the two
// levels and the replacement policies, the counters and the statistics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "tests/board_helpers.h"
#include "tests/search_helpers.h"

namespace quintar {
namespace {

using test::BeginCapture;
using test::EndCapture;
using test::LoadSearchPosition;

constexpr const char* kQuietFen = "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1";

// Prepares a position and a table of 2^bits entries with the given policy.
void UseTable(int bits, u8 keepmethod, u8 levels, const char* fen = kQuietFen) {
  LoadSearchPosition(fen);
  requestedTtBits = bits;
  BeginCapture();
  InitTranspositionTable();
  EndCapture();
  Keepmethod = keepmethod;
  twoLevelTable = levels;
  ttReads = ttHits = ttWrites = ttCollisions = 0;
}

// Puts a made-up key on the current ply so that entries can be placed in
// chosen slots: `index` below the first-level size, `tag` above it.
void UseKey(u32 index, u32 tag, u32 high) {
  hashHistory[ply] = HashKey{index | (tag << nrTtBits), high};
}

Move Quiet(const char* from, const char* to) { return Move{Sq(from), Sq(to), 0, 0, kindQuiet}; }

// The stored depth that a probe of the current key finds, if any.
bool ProbeDepth(int* depth) {
  TtResult r{};
  if (!TtProbe(&r)) return false;
  *depth = r.depth;
  return true;
}

TEST(TranspositionTable, DefaultSetUpPrintout) {
  test::LoadFen(kQuietFen);
  useNewFlag = useBigAllFlag = useDeepFlag = useOldFlag = 0;
  useBig1Flag = 1;
  requestedTtBits = 0;
  BeginCapture();
  InitTranspositionTable();
  const std::string out = EndCapture();
  EXPECT_EQ(out,
            "Choosing default transpo 1\n"
            "Choosing default ref 1\n"
            "Choosing default nrTtBits 19\n"
            "Choosing default twoLevelTable 1\n"
            "Choosing default ttValue 1\n"
            "Choosing default ttMove 1\n"
            "Choosing default timeStamp 1\n"
            "Choosing default useFlag 1\n"
            "\nSettings\n"
            "--------\n"
            "Refutation table   : true\n"
            "Transposition table: true\n"
            "\nClearing entries with age 721 ply\n"
            "Keepmethod   : Big1\n"
            "TwoLevelTable: true\n"
            "UseTtValue   : true\n"
            "UseTtMove    : true\n"
            "useFlag      : true\n"
            "timeStamp    : true\n"
            "Initializing transposition table (524288 entries * 20) --> 10485760 bytes\n");
  EXPECT_EQ(nrTtBits, 18);
  EXPECT_EQ(ageLimit, 720);
  EXPECT_EQ(TtFilledCount(), 0u);
}

TEST(TranspositionTable, PolicyFromTheConfigurationFlags) {
  struct Case {
    int useNew, useBig1, useBigAll, useDeep, useOld;
    u8 previous;
    u8 expected;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, kKeepOld, kKeepNew},    {0, 1, 1, 1, 1, kKeepOld, kKeepBig1},
      {0, 0, 1, 1, 1, kKeepOld, kKeepBigAll}, {0, 0, 0, 1, 1, kKeepOld, kKeepDeep},
      {0, 0, 0, 0, 1, kKeepNew, kKeepOld},    {0, 0, 0, 0, 0, kKeepDeep, kKeepDeep},
  };
  test::LoadFen(kQuietFen);
  requestedTtBits = 10;
  for (const Case& c : cases) {
    useNewFlag = c.useNew;
    useBig1Flag = c.useBig1;
    useBigAllFlag = c.useBigAll;
    useDeepFlag = c.useDeep;
    useOldFlag = c.useOld;
    Keepmethod = c.previous;
    BeginCapture();
    InitTranspositionTable();
    const std::string out = EndCapture();
    EXPECT_EQ(Keepmethod, c.expected);
    const char* names[] = {"New", "Old", "Deep", "Big1", "BigAll"};
    EXPECT_NE(out.find(std::string("Keepmethod   : ") + names[c.expected] + "\n"),
              std::string::npos);
  }
  useNewFlag = useBigAllFlag = useDeepFlag = useOldFlag = 0;
  useBig1Flag = 1;
}

TEST(TranspositionTableDeathTest, SevenBitsIsTooSmall) {
  test::LoadFen(kQuietFen);
  requestedTtBits = 7;
  EXPECT_EXIT(
      {
        dup2(2, 1);  // let the death test see what is printed
        InitTranspositionTable();
      },
      testing::ExitedWithCode(0),
      "Initializing transposition table \\(128 entries \\* 20\\) --> 2560 bytes\n\n"
      "ERROR: nrTtBits must be at least 7.\n");
  requestedTtBits = 0;
}

// Every kind of move packs into an entry and comes back whole, the captured
// piece rebuilt from the board (the enemy pawn for en passant).
TEST(TranspositionTable, MovesRoundTripThroughTheEntry) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
      "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
  };
  int moves = 0;
  for (const char* fen : fens) {
    UseTable(12, kKeepBig1, 1, fen);
    Move* list = nullptr;
    u8 count = 0;
    GenerateMoves(&list, &count);
    for (int i = 0; i < count; ++i) {
      TtStore(5, kTtFlagLower, list[i], static_cast<i16>(i * 37 - 500), 1000u + i);
      TtResult r{};
      ASSERT_TRUE(TtProbe(&r));
      EXPECT_TRUE(SameMove(r.move, list[i])) << fen << " " << Coordinates(list[i]);
      EXPECT_EQ(r.score, i * 37 - 500);
      EXPECT_EQ(r.depth, 5);
      EXPECT_EQ(r.flag, kTtFlagLower);
      EXPECT_EQ(r.subtree, 1000u + i);
      ++moves;
    }
    FreeMoveList(list);
  }
  EXPECT_GT(moves, 100);
}

TEST(TranspositionTable, EntryBitLayout) {
  UseTable(10, kKeepBig1, 1);  // nrTtBits 9
  UseKey(0x155, 0x3ABCD, 0xDEADBEEF);
  startPly = 0x1234;
  const Move castle{kE1, kG1, 0, 0, kindCastleShort};
  TtStore(40, kTtFlagUpper, castle, -16000, 77);
  const TtEntry& e = TtSlot(0x155, 0);
  EXPECT_EQ(e.checkAndInfo, (0x3ABCDu << 9) | (31u << 2) | 2u);
  EXPECT_EQ(e.keyHigh, 0xDEADBEEFu);
  EXPECT_EQ(e.moveAndScore, (32u << 26) | (48u << 20) | (0u << 18) | (2u << 15) | 0u);
  EXPECT_EQ(e.subtreeNodes, 77u);
  EXPECT_EQ(e.searchStamp, 0x34);
  startPly = 0;
}

TEST(TranspositionTable, MateScoresCountTheDistanceFromTheSearchStart) {
  UseTable(12, kKeepBig1, 1);
  MakeMove(FindMove("a1a2"));
  MakeMove(FindMove("e8d8"));
  MakeMove(FindMove("a2a3"));
  const struct {
    i16 stored;
    i16 readBack;
  } cases[] = {{9995, 9992},   {9900, 9897}, {9899, 9899},  {-9899, -9899},
               {-9995, -9992}, {0, 0},       {-9900, -9897}};
  for (const auto& c : cases) {
    startPly = ply;
    TtStore(4, kTtFlagExact, Quiet("e1", "e2"), c.stored, 1);
    startPly = static_cast<u16>(ply - 3);
    TtResult r{};
    ASSERT_TRUE(TtProbe(&r));
    EXPECT_EQ(r.score, c.readBack) << c.stored;
  }
}

TEST(TranspositionTable, SamePositionAlwaysOverwritesSlotA) {
  for (u8 policy : {kKeepNew, kKeepOld, kKeepDeep, kKeepBig1, kKeepBigAll}) {
    for (u8 levels : {u8{0}, u8{1}}) {
      UseTable(10, policy, levels);
      UseKey(5, 1, 99);
      TtStore(20, kTtFlagExact, Quiet("e1", "e2"), 10, 1000000);
      TtStore(1, kTtFlagUpper, Quiet("e1", "d2"), 11, 1);
      int depth = -1;
      ASSERT_TRUE(ProbeDepth(&depth));
      EXPECT_EQ(depth, 1) << int(policy) << " " << int(levels);
      EXPECT_EQ(ttCollisions, 0u);
      EXPECT_EQ(ttWrites, 2u);
    }
  }
}

// Two positions on one index: where each of them ends up, by policy, for a
// two-level and a one-level table. The first is stored with depth 6 and
// subtree 500, the second with the depth and subtree of the case.
TEST(TranspositionTable, ReplacementByPolicy) {
  struct Case {
    const char* name;
    u8 policy;
    u8 levels;
    int depth;
    u32 subtree;
    u8 secondFlag;
    bool firstFound;   // the first position can still be probed
    bool secondFound;  // the second position can be probed
    bool secondInA;    // the second position holds slot A
  };
  const Case cases[] = {
      {"two-level Deep, shallower", kKeepDeep, 1, 5, 1, kTtFlagLower, true, true, false},
      {"two-level Deep, as deep", kKeepDeep, 1, 6, 1, kTtFlagLower, true, true, true},
      {"two-level Big1, smaller", kKeepBig1, 1, 9, 499, kTtFlagLower, true, true, false},
      {"two-level Big1, as big", kKeepBig1, 1, 1, 500, kTtFlagLower, true, true, true},
      {"two-level BigAll, bigger", kKeepBigAll, 1, 1, 501, kTtFlagLower, true, true, true},
      {"two-level New", kKeepNew, 1, 30, 9999, kTtFlagExact, true, true, false},
      {"two-level Old", kKeepOld, 1, 30, 9999, kTtFlagExact, true, true, false},
      {"one-level New", kKeepNew, 0, 1, 1, kTtFlagLower, false, true, true},
      {"one-level Old", kKeepOld, 0, 30, 9999, kTtFlagLower, true, false, false},
      {"one-level Old, exact over a bound", kKeepOld, 0, 1, 1, kTtFlagExact, false, true, true},
      {"one-level Deep, shallower", kKeepDeep, 0, 5, 9999, kTtFlagLower, true, false, false},
      {"one-level Deep, as deep", kKeepDeep, 0, 6, 1, kTtFlagLower, false, true, true},
      {"one-level Big1, smaller", kKeepBig1, 0, 30, 499, kTtFlagLower, true, false, false},
      {"one-level Big1, as big", kKeepBig1, 0, 1, 500, kTtFlagLower, false, true, true},
  };
  for (const Case& c : cases) {
    UseTable(10, c.policy, c.levels);
    UseKey(7, 1, 1111);
    TtStore(6, kTtFlagLower, Quiet("e1", "e2"), 10, 500);
    UseKey(7, 2, 2222);
    TtStore(c.depth, c.secondFlag, Quiet("e1", "d2"), 20, c.subtree);
    EXPECT_EQ(ttCollisions, 1u) << c.name;
    int depth = -1;
    EXPECT_EQ(ProbeDepth(&depth), c.secondFound) << c.name;
    UseKey(7, 1, 1111);
    EXPECT_EQ(ProbeDepth(&depth), c.firstFound) << c.name;
    const TtEntry& a = TtSlot(7, 0);
    EXPECT_EQ(a.keyHigh == 2222u, c.secondInA) << c.name;
  }
}

// Reads count the slots looked at: one for an empty or matching slot A (or
// a one-level table), two when slot B is examined.
TEST(TranspositionTable, ProbeCounters) {
  UseTable(10, kKeepBig1, 1);
  UseKey(3, 1, 10);
  TtResult r{};
  EXPECT_FALSE(TtProbe(&r));
  EXPECT_EQ(ttReads, 1u);
  TtStore(2, kTtFlagExact, Quiet("e1", "e2"), 0, 100);
  EXPECT_TRUE(TtProbe(&r));
  EXPECT_EQ(ttReads, 2u);
  UseKey(3, 2, 20);
  EXPECT_FALSE(TtProbe(&r));
  EXPECT_EQ(ttReads, 4u);
  TtStore(2, kTtFlagExact, Quiet("e1", "e2"), 0, 10);  // smaller: into B
  EXPECT_TRUE(TtProbe(&r));
  EXPECT_EQ(ttReads, 6u);
  EXPECT_EQ(ttHits, 2u);
  twoLevelTable = 0;
  EXPECT_FALSE(TtProbe(&r));
  EXPECT_EQ(ttReads, 7u);
  transpo = 0;
  EXPECT_FALSE(TtProbe(&r));
  TtStore(2, kTtFlagExact, Quiet("e1", "e2"), 0, 10);
  EXPECT_EQ(ttReads, 7u);
  EXPECT_EQ(ttWrites, 2u);
  transpo = 1;
}

TEST(TranspositionTable, FillStatistics) {
  UseTable(10, kKeepBig1, 1);  // 512 slots per level
  for (u32 i = 0; i < 64; ++i) {
    UseKey(i * 3, 1, i + 1);
    TtStore(1, kTtFlagExact, Quiet("e1", "e2"), 0, 10);
  }
  UseKey(0, 2, 5000);  // collides, bigger subtree: demotes slot A into B
  TtStore(1, kTtFlagExact, Quiet("e1", "e2"), 0, 10);
  EXPECT_EQ(TtFilledCount(), 65u);
  EXPECT_DOUBLE_EQ(TtFillPercentage(), 65 * 100.0 / 1024);
  const double x = 65 + 1;
  EXPECT_EQ(TtExpectedCollisions(66), static_cast<u32>(x - (1 - std::exp(-x / 1024)) * 1024));
  EXPECT_EQ(TtExpectedCollisions(0), 0u);
  EXPECT_EQ(TtExpectedCollisions(2048), 1162u);
  twoLevelTable = 0;  // only the first level counts now
  EXPECT_EQ(TtFilledCount(), 64u);
  EXPECT_DOUBLE_EQ(TtFillPercentage(), 12.5);
}

}  // namespace
}  // namespace quintar
