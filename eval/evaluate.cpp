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

// Mate and stalemate are recognised without generating moves; in check with
// a move the sentinel leaves no stand pat. Two plies below the root every
// move of the path came from legal generation, so checks can only come
// from the last move, and the pins are left until a generator asks.
bool EvaluateWithoutBound(u16 rootPly, i16* score) {
  if (ply >= rootPly + 2) FindChecksAfterMove();
  else FindChecksAndPins();
  if (!SideToMoveHasMove()) {
    *score = timesInCheck > 0 ? static_cast<i16>(ply - rootPly - kMateValue) : i16{0};
    return true;
  }
  if (timesInCheck > 0) {
    *score = kInCheckSentinel;
    return true;
  }
  *score = StaticBalance();
  return false;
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
