// The settled heap's own steps against plain versions of them: the sift
// (ties stop it, the left child wins a tie) leaves every entry where the
// plain sift does, on lists full of equal values; the one-pass fill and
// unique-best look gives the entries and the answer of the two steps.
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

// The sift as written plainly: values compared without the index byte.
void PlainSift(std::vector<HeapEntry>& heap, int r, int last) {
  const HeapEntry x = heap[r];
  for (;;) {
    int c = 2 * r + 1;
    if (c > last) break;
    if (c < last && (heap[c + 1] >> 8) > (heap[c] >> 8)) ++c;
    if ((heap[c] >> 8) <= (x >> 8)) break;
    heap[r] = heap[c];
    r = c;
  }
  heap[r] = x;
}

// Entries of few distinct values (so that most comparisons are ties), from
// a fixed linear congruential sequence.
std::vector<HeapEntry> TieHeavyEntries(int n, u32 seed, u32 values) {
  std::vector<HeapEntry> entries(n);
  u32 state = seed;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    entries[i] = static_cast<HeapEntry>((state >> 16) % values + 1) << 8 | static_cast<u32>(i);
  }
  return entries;
}

TEST(SettledHeap, SiftLeavesEveryEntryWhereThePlainSiftDoes) {
  for (const u32 values : {1u, 2u, 3u, 7u, 1000u}) {
    for (int n = 1; n <= 80; ++n) {
      const u32 seed = static_cast<u32>(n) * 7919u + values;
      std::vector<HeapEntry> plain = TieHeavyEntries(n, seed, values);
      std::vector<HeapEntry> settled = plain;
      // The build, then the drain the searches do, compared at each step.
      for (int k = n / 2 - 1; k >= 1; --k) {
        PlainSift(plain, k, n - 1);
        SiftSettledHeap(settled.data(), k, n - 1);
      }
      ASSERT_EQ(settled, plain) << "build, n " << n << ", values " << values;
      for (int j = n - 1; j >= 0; --j) {
        if (j > 0) {
          PlainSift(plain, 0, j);
          SiftSettledHeap(settled.data(), 0, j);
        }
        ASSERT_EQ(settled, plain) << "take at " << j << ", n " << n << ", values " << values;
        if (j > 0) {
          plain[0] = plain[j];
          settled[0] = settled[j];
        }
      }
    }
  }
}

// Lists whose best move is unique or shared, first or last in the list:
// quiet moves of equal movers and no counters, a reply on the last square,
// captures of equal victims, promotions.
TEST(SettledHeap, OnePassFillGivesTheEntriesAndTheUniqueBest) {
  struct Case {
    const char* fen;
    const char* lastTo;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "d7"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "a1"},
      {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", "a1"},
      {"4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", "d3"},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", "b8"},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "a1"},
      {"4k3/8/8/2p1p3/3N4/8/8/4K3 w - - 0 1", "a1"},
      {"7k/8/8/8/8/8/8/K7 w - - 0 1", "a1"},
  };
  int unique = 0;
  int shared = 0;
  for (const bool withCounters : {false, true}) {
    for (const Case& c : cases) {
      LoadFen(c.fen);
      ClearHistory();
      const std::vector<Move> moves = GeneratedMoves();
      if (withCounters) {
        for (std::size_t i = 1; i < moves.size(); i += 2) {
          AddHistoryBonus(sideToMove, moves[i], static_cast<int>(i % 3));
        }
      }
      lastToSquare = Sq(c.lastTo);
      const int n = static_cast<int>(moves.size());
      std::vector<HeapEntry> twoSteps(n);
      std::vector<HeapEntry> onePass(n);
      FillSettledHeap(moves.data(), n, twoSteps.data());
      const int expected = UniqueSettledBest(twoSteps.data(), n);
      ++(expected < 0 ? shared : unique);
      EXPECT_EQ(FillSettledHeapUniqueBest(moves.data(), n, onePass.data()), expected)
          << c.fen << " last " << c.lastTo << (withCounters ? " counters" : "");
      EXPECT_EQ(onePass, twoSteps) << c.fen << " last " << c.lastTo;
    }
  }
  // Both answers come up among the cases.
  EXPECT_GT(unique, 0);
  EXPECT_GT(shared, 0);
  lastToSquare = 0;
}

}  // namespace
}  // namespace quintar
