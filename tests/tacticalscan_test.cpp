// The look for the best reply, promotion or capture before a heap is
// built: it passes over quiet moves two at a time, so a lone tactical move
// is placed at every index of lists of odd and even length, made tactical
// in each of the three ways, and must be found there; a list without one
// reports none, and two equal ones no unique best.
#include <gtest/gtest.h>

#include <vector>

#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "search/ordering.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using test::LoadFen;

// Quiet moves only (no capture, no promotion, all destinations distinct
// from the square chosen as the last one), as many as the position has.
std::vector<Move> QuietMoves() {
  LoadFen("k7/8/8/8/3Q4/8/8/1R2K3 w - - 0 1");
  return GeneratedMoves();
}

enum class Kind { kReply, kPromotion, kCapture };

TEST(TacticalScan, FindsALoneTacticalMoveAtEveryIndex) {
  ClearHistory();
  const std::vector<Move> quiet = QuietMoves();
  ASSERT_GE(quiet.size(), 20u);
  for (const Kind kind : {Kind::kReply, Kind::kPromotion, Kind::kCapture}) {
    for (int n = 1; n <= static_cast<int>(quiet.size()); ++n) {
      for (int t = 0; t < n; ++t) {
        std::vector<Move> moves(quiet.begin(), quiet.begin() + n);
        // A square no move of the list reaches, unless the reply is asked.
        lastToSquare = Sq("h1");
        if (kind == Kind::kReply) moves[t].to = lastToSquare;
        if (kind == Kind::kPromotion) moves[t].promotion = kQueen | kWhiteBit;
        if (kind == Kind::kCapture) moves[t].captured = kPawn;
        EXPECT_EQ(UniqueBestTacticalMove(moves.data(), n), t)
            << "kind " << static_cast<int>(kind) << ", n " << n << ", index " << t;
      }
    }
  }
  lastToSquare = 0;
}

TEST(TacticalScan, NoneAndSharedBest) {
  ClearHistory();
  const std::vector<Move> quiet = QuietMoves();
  lastToSquare = Sq("h1");
  for (int n = 1; n <= static_cast<int>(quiet.size()); ++n) {
    std::vector<Move> moves(quiet.begin(), quiet.begin() + n);
    EXPECT_EQ(UniqueBestTacticalMove(moves.data(), n), kNoTacticalMove) << "n " << n;
    if (n < 2) continue;
    // The same capture at the first and the last index: equal values.
    moves.front().captured = kPawn;
    moves.back() = moves.front();
    EXPECT_EQ(UniqueBestTacticalMove(moves.data(), n), -1) << "n " << n;
  }
  lastToSquare = 0;
}

}  // namespace
}  // namespace quintar
