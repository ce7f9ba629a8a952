// The bucket a node's heap asks for before its next child is made: for
// every ordinary move or capture that changes no castling right and sets
// no en-passant square, the low half of the key it predicts is the one
// MakeMove gives, in positions a few plies below castling rights, en
// passant, promotions and captures of every kind. The other moves are
// predicted too (without a check of the bucket: a wrong one costs only a
// wait), and none may fail.
#include "search/childprefetch.h"

#include <gtest/gtest.h>

#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

struct Tally {
  int checked = 0;
  int wrong = 0;
  std::string first;
};

void CompareBelow(int depth, Tally* tally) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  for (int i = 0; i < count; ++i) {
    const Move move = list[i];
    const u32 predicted = LikelyLowKeyAfterMove(move);
    const u8 rightsBefore = castlingHistory[ply];
    const std::string text = Coordinates(move);
    const HashKey made = MakeMove(move);
    const bool ordinary =
        (move.kind & (kSpecialKinds | kindDoubleStep)) == 0 && castlingHistory[ply] == rightsBefore;
    if (ordinary) {
      ++tally->checked;
      if (predicted != made.low) {
        ++tally->wrong;
        if (tally->first.empty()) tally->first = text + " at ply " + std::to_string(ply - 1);
      }
    }
    if (depth > 1) CompareBelow(depth - 1, tally);
    UnmakeSearchMove();
  }
  if (count > 0) FreeMoveList(list);
}

TEST(ChildPrefetch, OrdinaryMovesPredictTheBucketMakeMoveGives) {
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 2},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
      {"8/8/8/3qk3/8/8/2Q2K2/8 w - - 0 1", 3},
  };
  for (const Case& c : cases) {
    test::LoadFen(c.fen);
    Tally tally;
    CompareBelow(c.depth, &tally);
    EXPECT_GT(tally.checked, 0) << c.fen;
    EXPECT_EQ(tally.wrong, 0) << c.fen << ": first at " << tally.first;
  }
}

}  // namespace
}  // namespace quintar
