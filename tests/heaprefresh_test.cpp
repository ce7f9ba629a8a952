// The searches' settled heap when history counters change while its moves
// are tried: the change count of each side, and a heap that reads the
// counters again after a change taking the moves in the order of the move
// heap, which compares with the counters as they are at each take.
#include <gtest/gtest.h>

#include <vector>

#include "board/movegen.h"
#include "board/position.h"
#include "search/ordering.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using test::LoadFen;

// What the searches below a node might do between two takes: bonuses for
// some of the node's own moves (at times none, or only for the other
// side), chosen from the take's number so that the run repeats.
void ChangeCountersAfterTake(const std::vector<Move>& moves, int take) {
  const int n = static_cast<int>(moves.size());
  if (take % 4 == 1) return;
  if (take % 4 == 2) {
    AddHistoryBonus(!sideToMove, moves[(take * 7) % n], take % 5);
    return;
  }
  AddHistoryBonus(sideToMove, moves[(take * 5 + 3) % n], take % 6);
  if (take % 3 == 0) AddHistoryBonus(sideToMove, moves[(take * 11 + 1) % n], 2);
}

TEST(HistoryChanges, CountedPerSideOnlyWhenACounterChanges) {
  LoadFen("4k3/8/3p4/8/4N3/8/8/3RK3 w - - 0 1");
  ClearHistory();
  const u64 white = historyChanges[kWhite];
  const u64 black = historyChanges[kBlack];
  AddHistoryBonus(kWhite, FindMove("e4d6"), 3);  // a capture gains nothing
  AddHistoryBonus(kWhite, FindMove("d1d2"), 16);
  AddHistoryBonus(kWhite, FindMove("d1d2"), -1);
  EXPECT_EQ(historyChanges[kWhite], white);
  AddHistoryBonus(kWhite, FindMove("d1d2"), 0);
  EXPECT_EQ(historyChanges[kWhite], white + 1);
  EXPECT_EQ(historyChanges[kBlack], black);
  ClearHistory();
  EXPECT_NE(historyChanges[kWhite], white + 1);
  EXPECT_NE(historyChanges[kBlack], black);
}

TEST(SearchHeap, SettledHeapReadAgainFollowsChangingCounters) {
  struct Case {
    const char* fen;
    const char* lastTo;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "d7"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "a1"},
      {"3qk3/1P6/3p4/2r1p3/4N3/8/8/1Q2RK2 w - - 0 1", "c5"},  // a unique best move
      {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", "a1"},            // quiet equal moves
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1"},
  };
  for (const Case& c : cases) {
    LoadFen(c.fen);
    lastToSquare = Sq(c.lastTo);
    const std::vector<Move> moves = GeneratedMoves();
    const int n = static_cast<int>(moves.size());
    ASSERT_GT(n, 1) << c.fen;

    // The move heap, its counters changed after every take.
    ClearHistory();
    for (int i = 0; i < n; i += 4) AddHistoryBonus(sideToMove, moves[i], i % 5);
    std::vector<Move> heap = moves;
    std::vector<Move> expected;
    for (int k = n / 2 - 1; k >= 1; --k) SiftMoveHeap(heap.data(), k, n - 1);
    for (int j = n - 1, take = 0; j >= 0; --j, ++take) {
      if (j > 0) SiftMoveHeap(heap.data(), 0, j);
      expected.push_back(heap[0]);
      ChangeCountersAfterTake(moves, take);
      if (j > 0) heap[0] = heap[j];
    }

    // The settled heap, its first move taken before it is built, with the
    // same changes, read again whenever the count of the side moved on.
    ClearHistory();
    for (int i = 0; i < n; i += 4) AddHistoryBonus(sideToMove, moves[i], i % 5);
    std::vector<HeapEntry> entries(moves.size());
    bool filled = true;
    u64 valuesRead = historyChanges[sideToMove];
    int first = StartSettledHeap(moves.data(), n, entries.data(), false, &filled);
    for (int j = n - 1, take = 0; j >= 0; --j, ++take) {
      if (j > 0 && first < 0) {
        if (historyChanges[sideToMove] != valuesRead) {
          RefreshSettledHeap(moves.data(), entries.data(), j + 1);
          valuesRead = historyChanges[sideToMove];
        }
        SiftSettledHeap(entries.data(), 0, j);
      }
      const int taken = first < 0 ? HeapIndex(entries[0]) : first;
      ASSERT_TRUE(SameMove(moves[taken], expected[take])) << c.fen << ", take " << take;
      ChangeCountersAfterTake(moves, take);
      if (first >= 0) {
        TakeFirstFromBuiltHeap(moves.data(), n, entries.data(), first, filled);
        first = -1;
      }
      if (j > 0) entries[0] = entries[j];
    }
  }
  lastToSquare = 0;
  ClearHistory();
}

}  // namespace
}  // namespace quintar
