// The key a move leads to, worked out before the move is made (the search
// prefetches the child's table slots with it), against the key MakeMove
// gives, for every legal move in every position a few plies below
// positions with castling rights, en passant, promotions and captures of
// every kind. The heap's prefetch predicts only the bucket's half, and
// only for an ordinary move or capture that changes no castling right: for
// those it must be right too (the others are predicted as well, unchecked:
// a wrong bucket costs only a wait, but the prediction must not fail).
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

// Moves whose whole key, whose low half, and (of the ordinary moves the
// heap's prediction covers) whose predicted low half differ from MakeMove's.
struct Tally {
  int moves = 0;
  int wrong = 0;
  int wrongLow = 0;
  int ordinary = 0;
  int wrongLikely = 0;
  std::string first;
};

void CompareBelow(int depth, Tally* tally) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  for (int i = 0; i < count; ++i) {
    const Move move = list[i];
    const HashKey predicted = KeyAfterMove(move);
    const u32 predictedLow = LowKeyAfterMove(move);
    const u32 likelyLow = LikelyLowKeyAfterMove(move);
    const u8 rightsBefore = castlingHistory[ply];
    const std::string text = Coordinates(move);
    const HashKey made = MakeMove(move);
    ++tally->moves;
    const bool whole = predicted.low == made.low && predicted.high == made.high;
    if (!whole) ++tally->wrong;
    const bool low = predictedLow == made.low;
    if (!low) ++tally->wrongLow;
    bool likely = true;
    if ((move.kind & (kSpecialKinds | kindDoubleStep)) == 0 &&
        castlingHistory[ply] == rightsBefore) {
      ++tally->ordinary;
      likely = likelyLow == made.low;
      if (!likely) ++tally->wrongLikely;
    }
    if ((!whole || !low || !likely) && tally->first.empty())
      tally->first = text + " at ply " + std::to_string(ply - 1);
    if (depth > 1) CompareBelow(depth - 1, tally);
    UnmakeSearchMove();
  }
  if (count > 0) FreeMoveList(list);
}

TEST(KeyAfterMove, IsTheKeyMakeMoveGives) {
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      // Castling both ways, rights lost by king and rook moves and by
      // captures on the corners.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3},
      // Double steps and en passant on both wings, and an en-passant square
      // that the next move clears.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 2},
      // Promotions to every piece, with and without a capture.
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
      // Few pieces, the short way throughout.
      {"8/8/8/3qk3/8/8/2Q2K2/8 w - - 0 1", 3},
  };
  for (const Case& c : cases) {
    test::LoadFen(c.fen);
    Tally tally;
    CompareBelow(c.depth, &tally);
    EXPECT_GT(tally.moves, 0) << c.fen;
    EXPECT_GT(tally.ordinary, 0) << c.fen;

    EXPECT_EQ(tally.wrong, 0) << c.fen << ": first at " << tally.first;
    EXPECT_EQ(tally.wrongLow, 0) << c.fen << ": first at " << tally.first;
    EXPECT_EQ(tally.wrongLikely, 0) << c.fen << ": first at " << tally.first;
  }
}

}  // namespace
}  // namespace quintar
