#include "eval/evaluate.h"

#include "board/material.h"
#include "board/moverules.h"
#include "board/position.h"

namespace quintar {

i16 StaticBalance() {
  const Color m = sideToMove;
  const Color o = !m;
  return static_cast<i16>(pstSum[m] + materialSum[m] - pstSum[o] - materialSum[o]);
}

// The check analysis and the score before the legal-move test: the
// sentinel in check, the static balance otherwise. Two plies below the
// root every move of the path came from legal generation, so checks can
// only come from the last move, and the pins are left until a generator
// asks.
i16 EvaluateBeforeMoveTest(u16 rootPly) {
  if (ply >= rootPly + 2) FindChecksAfterMove();
  else FindChecksAndPins();
  return timesInCheck > 0 ? kInCheckSentinel : StaticBalance();
}

// The mate or stalemate score when the side to move has no legal move
// (decided from the analysis, without generating moves).
bool ScoreWithoutMove(u16 rootPly, i16* score) {
  if (SideToMoveHasMove()) return false;
  *score = timesInCheck > 0 ? static_cast<i16>(ply - rootPly - kMateValue) : i16{0};
  return true;
}

// Mate and stalemate are recognised without generating moves; in check with
// a move the sentinel leaves no stand pat.
bool EvaluateWithoutBound(u16 rootPly, i16* score) {
  *score = EvaluateBeforeMoveTest(rootPly);
  return ScoreWithoutMove(rootPly, score) || timesInCheck > 0;
}

i16 PullTowardBound(i16 score, const ScoreBound& bound) {
  switch (bound.flag) {
    case kTtFlagExact: return bound.score;
    case kTtFlagUpper: return score < bound.score ? score : bound.score;
    case kTtFlagLower: return score > bound.score ? score : bound.score;
    default: return score;
  }
}

// Material and piece-square sums, pulled toward a table bound when one is
// supplied, unless the position is mate, stalemate or in check.
i16 Evaluate(u16 rootPly, const ScoreBound* bound, bool* boundUsed) {
  *boundUsed = false;
  i16 score = 0;
  if (EvaluateWithoutBound(rootPly, &score) || bound == nullptr) return score;
  *boundUsed = true;
  return PullTowardBound(score, *bound);
}

}  // namespace quintar
