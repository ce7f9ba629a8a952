// Move ordering: the comparison rules, the root heap sort with its order of
// equal moves, the searches' heap and the 16-bit history counters.
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using test::LoadFen;

// White to move: knight e4 can take the rook c5 or the pawn d6, the pawn b7
// can promote on b8, the knight and the king have quiet moves.
constexpr const char* kOrderingFen = "3qk3/1P6/3p4/2r1p3/4N3/8/8/1Q2RK2 w - - 0 1";

TEST(CompareMoves, RulesInTheirOrder) {
  LoadFen(kOrderingFen);
  ClearHistory();
  const Move recapture = FindMove("e4c5");
  const Move queenPromotion = FindMove("b7b8q");
  const Move knightPromotion = FindMove("b7b8n");
  const Move knightTakesPawn = FindMove("e4d6");
  const Move quietKnight = FindMove("e4g3");
  const Move quietKing = FindMove("f1g1");

  lastToSquare = 0;  // no move made: rule 1 never applies
  EXPECT_GT(CompareMoves(queenPromotion, knightPromotion), 0);
  EXPECT_GT(CompareMoves(knightPromotion, recapture), 0);  // promotion before capture
  EXPECT_GT(CompareMoves(recapture, knightTakesPawn), 0);  // rook before pawn
  EXPECT_GT(CompareMoves(knightTakesPawn, quietKnight), 0);
  EXPECT_GT(CompareMoves(quietKnight, quietKing), 0);  // smaller mover first
  EXPECT_LT(CompareMoves(quietKing, quietKnight), 0);
  EXPECT_EQ(CompareMoves(quietKnight, quietKnight), 0);

  lastToSquare = Sq("c5");  // the opponent's last move landed on c5
  EXPECT_GT(CompareMoves(recapture, queenPromotion), 0);
  EXPECT_LT(CompareMoves(queenPromotion, recapture), 0);
  lastToSquare = 0;
}

TEST(CompareMoves, BothOnTheLastSquareSkipPromotionAndCapture) {
  // Two promotions by capture onto a8: only mover and history separate them.
  LoadFen("r3k3/1P6/8/8/8/8/8/R3K3 w - - 0 1");
  ClearHistory();
  lastToSquare = Sq("a8");
  const Move queen = FindMove("b7a8q");
  const Move knight = FindMove("b7a8n");
  const Move rook = FindMove("a1a8");
  EXPECT_EQ(CompareMoves(queen, knight), 0);
  EXPECT_GT(CompareMoves(knight, rook), 0);  // pawn before rook
  AddHistoryBonus(kWhite, knight, 3);        // a capture gains nothing
  EXPECT_EQ(CompareMoves(queen, knight), 0);
  lastToSquare = 0;
}

TEST(CompareMoves, KnightCaptureBeforeRookCaptureAndHistoryLast) {
  LoadFen("4k3/8/3p4/8/4N3/8/8/3RK3 w - - 0 1");
  ClearHistory();
  lastToSquare = 0;
  EXPECT_GT(CompareMoves(FindMove("e4d6"), FindMove("d1d6")), 0);
  const Move a = FindMove("d1d2");
  const Move b = FindMove("d1d3");
  EXPECT_EQ(CompareMoves(a, b), 0);
  AddHistoryBonus(kWhite, b, 2);
  EXPECT_LT(CompareMoves(a, b), 0);
  AddHistoryBonus(kWhite, a, 3);
  EXPECT_GT(CompareMoves(a, b), 0);
  // The other colour's counters do not count for White to move.
  AddHistoryBonus(kBlack, b, 5);
  EXPECT_GT(CompareMoves(a, b), 0);
}

// Equal moves come out in the order the heap procedure gives, which decides
// which of them the root searches first.
TEST(SortRootMoves, OrderOfEqualMoves) {
  LoadFen("4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1");
  ClearHistory();
  lastToSquare = 0;
  const Move a = FindMove("a2a3"), b = FindMove("b2b3"), c = FindMove("c2c3"), d = FindMove("d2d3");
  struct Case {
    std::vector<Move> in;
    std::vector<Move> out;
  };
  const Case cases[] = {
      {{a}, {a}},
      {{a, b}, {b, a}},
      {{a, b, c}, {b, c, a}},
      {{a, b, c, d}, {b, c, d, a}},
  };
  for (const Case& k : cases) {
    std::vector<Move> list = k.in;
    SortRootMoves(list.data(), static_cast<int>(list.size()));
    ASSERT_EQ(list.size(), k.out.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(SameMove(list[i], k.out[i])) << k.in.size() << " moves, index " << i;
    }
  }
}

// The root sort and the searches' heap both give a best-first sequence, and
// neither loses or duplicates a move.
TEST(SortRootMoves, RootSortAndSearchHeapAreBestFirst) {
  LoadFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  ClearHistory();
  AddHistoryBonus(kWhite, FindMove("a2a3"), 4);
  AddHistoryBonus(kWhite, FindMove("e1g1"), 6);
  lastToSquare = Sq("d7");
  const std::vector<Move> generated = GeneratedMoves();
  const int n = static_cast<int>(generated.size());
  ASSERT_EQ(n, 48);

  std::vector<Move> sorted = generated;
  SortRootMoves(sorted.data(), n);
  for (int i = 1; i < n; ++i) EXPECT_GE(CompareMoves(sorted[i - 1], sorted[i]), 0) << i;

  // The searches' use of the heap: build, then take the top each time.
  std::vector<Move> heap = generated;
  std::vector<Move> taken;
  for (int k = n / 2 - 1; k >= 1; --k) SiftMoveHeap(heap.data(), k, n - 1);
  for (int j = n - 1; j >= 0; --j) {
    if (j > 0) SiftMoveHeap(heap.data(), 0, j);
    taken.push_back(heap[0]);
    if (j > 0) heap[0] = heap[j];
  }
  for (int i = 1; i < n; ++i) EXPECT_GE(CompareMoves(taken[i - 1], taken[i]), 0) << i;

  for (const std::vector<Move>* result : {&sorted, &taken}) {
    for (const Move& m : generated) {
      int found = 0;
      for (const Move& r : *result) found += SameMove(m, r) ? 1 : 0;
      EXPECT_EQ(found, 1) << Coordinates(m);
    }
  }
  lastToSquare = 0;
}

// The searches' two heaps of entries (history read at each comparison, or
// once when built, the first move then perhaps taken before the heap is
// built) take the moves in the order of the heap over the moves
// themselves, equal moves included, as long as no counter changes.
TEST(SearchHeap, KeyedAndSettledTakeTheMoveHeapsOrder) {
  struct Case {
    const char* fen;
    const char* lastTo;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "d7"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "f6"},
      {kOrderingFen, "c5"},
      {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", "a1"},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", "b8"},
  };
  for (const Case& c : cases) {
    LoadFen(c.fen);
    ClearHistory();
    const std::vector<Move> generated = GeneratedMoves();
    for (std::size_t i = 0; i < generated.size(); i += 3) {
      AddHistoryBonus(sideToMove, generated[i], static_cast<int>(i % 7));
    }
    lastToSquare = Sq(c.lastTo);
    const int n = static_cast<int>(generated.size());

    std::vector<Move> heap = generated;
    std::vector<Move> expected;
    for (int k = n / 2 - 1; k >= 1; --k) SiftMoveHeap(heap.data(), k, n - 1);
    for (int j = n - 1; j >= 0; --j) {
      if (j > 0) SiftMoveHeap(heap.data(), 0, j);
      expected.push_back(heap[0]);
      if (j > 0) heap[0] = heap[j];
    }

    for (const bool settled : {false, true}) {
      std::vector<HeapEntry> entries(generated.size());
      if (settled) BuildSettledHeap(generated.data(), n, entries.data());
      else BuildKeyedHeap(generated.data(), n, entries.data());
      for (int j = n - 1, i = 0; j >= 0; --j, ++i) {
        if (j > 0) {
          if (settled) SiftSettledHeap(entries.data(), 0, j);
          else SiftKeyedHeap(entries.data(), 0, j);
        }
        EXPECT_TRUE(SameMove(generated[HeapIndex(entries[0])], expected[i]))
            << c.fen << (settled ? " settled" : " keyed") << ", take " << i;
        if (j > 0) entries[0] = entries[j];
      }
    }

    // The same order when the first move is taken before the heap is built
    // (the tactical moves alone looked at, or every move).
    for (const bool tacticalFirst : {false, true}) {
      std::vector<HeapEntry> entries(generated.size());
      bool filled = true;
      int first = StartSettledHeap(generated.data(), n, entries.data(), tacticalFirst, &filled);
      for (int j = n - 1, i = 0; j >= 0; --j, ++i) {
        if (j > 0 && first < 0) SiftSettledHeap(entries.data(), 0, j);
        const int taken = first < 0 ? HeapIndex(entries[0]) : first;
        EXPECT_TRUE(SameMove(generated[taken], expected[i]))
            << c.fen << (tacticalFirst ? " tactical first" : " first") << ", take " << i;
        if (first >= 0) {
          TakeFirstFromBuiltHeap(generated.data(), n, entries.data(), first, filled);
          first = -1;
        }
        if (j > 0) entries[0] = entries[j];
      }
    }
  }
  lastToSquare = 0;
}

TEST(History, BonusIsSixteenBitAndSkipsCaptures) {
  LoadFen("4k3/8/3p4/8/4N3/8/8/3RK3 w - - 0 1");
  ClearHistory();
  const Move quiet = FindMove("d1d2");
  const Move capture = FindMove("e4d6");
  const u16& counter = historyTable[kWhite][quiet.from][quiet.to];
  AddHistoryBonus(kWhite, quiet, 15);
  EXPECT_EQ(counter, 32768);
  AddHistoryBonus(kWhite, quiet, 16);
  AddHistoryBonus(kWhite, quiet, 40);
  EXPECT_EQ(counter, 32768);
  AddHistoryBonus(kWhite, quiet, 15);
  EXPECT_EQ(counter, 0);  // 65536 wraps
  AddHistoryBonus(kWhite, quiet, 0);
  EXPECT_EQ(counter, 1);
  AddHistoryBonus(kWhite, capture, 5);
  EXPECT_EQ(historyTable[kWhite][capture.from][capture.to], 0);
  ClearHistory();
  EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace quintar
