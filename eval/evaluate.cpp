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
// a move the sentinel leaves no stand pat; otherwise material and
// piece-square sums, pulled toward a table bound when one is supplied.
i16 Evaluate(u16 rootPly, const ScoreBound* bound, bool* boundUsed) {
  *boundUsed = false;
  FindChecksAndPins();
  if (!SideToMoveHasMove()) {
    if (timesInCheck > 0) return static_cast<i16>(ply - rootPly - kMateValue);
    return 0;
  }
  if (timesInCheck > 0) return kInCheckSentinel;

  i16 score = StaticBalance();
  if (bound == nullptr) return score;
  *boundUsed = true;
  switch (bound->flag) {
    case kTtFlagExact:
      score = bound->score;
      break;
    case kTtFlagUpper:
      score = score < bound->score ? score : bound->score;
      break;
    case kTtFlagLower:
      score = score > bound->score ? score : bound->score;
      break;
    default:
      break;
  }
  return score;
}

}  // namespace quintar
