// The move count of the last perft ply, made over square sets, against the
// full generator's list in every position out of check a few plies below
// positions with pins, en passant, castling and promotions.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/bulkcount.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "tests/support.h"

namespace quintar {
namespace {

struct Mismatch {
  int positions = 0;
  int wrong = 0;
  std::string first;
};

// Compares the counts in the current position and, `depth` plies on, in
// every position below it.
void CompareBelow(int depth, Mismatch* result) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);  // leaves the check and pin analysis in place
  if (timesInCheck == 0) {
    ++result->positions;
    const int fast = CountMovesOutOfCheck();
    const int portable = CountMovesOutOfCheckPortable();
    if (fast != count || portable != count) {
      if (result->wrong++ == 0) {
        result->first = "generator " + std::to_string(count) + ", count " + std::to_string(fast) +
                        ", portable count " + std::to_string(portable) + " at ply " +
                        std::to_string(ply);
      }
    }
  }
  if (count == 0) return;
  if (depth > 0) {
    for (int i = 0; i < count; ++i) {
      MakeMove(list[i]);
      CompareBelow(depth - 1, result);
      UnmakeSearchMove();
    }
  }
  FreeMoveList(list);
}

TEST(BulkCount, AgreesWithTheGenerator) {
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
      // Castling both ways through attacked and free squares, pins.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
      // En passant along a pinned rank, and with a check behind it.
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 1},
      // Promotions with and without captures, for both sides.
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
      // Sliders on open lines, pinned along files and diagonals.
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
      {"8/8/8/3qk3/8/8/2Q2K2/8 w - - 0 1", 3},
      {"4k3/8/8/8/1b6/8/3P4/4K2R w K - 0 1", 3},
  };
  for (const Case& c : cases) {
    test::LoadFen(c.fen);
    Mismatch result;
    CompareBelow(c.depth, &result);
    EXPECT_GT(result.positions, 0) << c.fen;
    EXPECT_EQ(result.wrong, 0) << c.fen << ": " << result.first;
  }
}

}  // namespace
}  // namespace quintar
