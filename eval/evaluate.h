// Static evaluation with mate and stalemate recognition.
#pragma once

#include "board/attacks.h"

namespace quintar {

// A stored score and its bound flag (kTtFlagExact, kTtFlagUpper,
// kTtFlagLower; kTtFlagNone leaves the score alone).
struct ScoreBound {
  u8 flag;
  i16 score;
};

// Score of the side to move: the mate score (ply - rootPly - 10000), 0 for
// stalemate, -16000 in check with a move, otherwise material plus
// piece-square sums pulled toward `bound` when one is given. *boundUsed
// tells whether the score came from that last step with a bound (the
// search credits the stored subtree then). Leaves the check and pin
// analysis of the position in place.
i16 Evaluate(u16 rootPly, const ScoreBound* bound, bool* boundUsed);

// Evaluate in two steps, for a caller that looks its bound up in between:
// EvaluateWithoutBound returns true with the final score for a position
// that is mate, stalemate or in check, and false with the static balance,
// which PullTowardBound then moves toward a bound as Evaluate would.
bool EvaluateWithoutBound(u16 rootPly, i16* score);

// EvaluateWithoutBound split once more, for a caller that can often learn
// from its own move generation that a move exists: EvaluateBeforeMoveTest
// runs the check analysis and returns kInCheckSentinel in check, else the
// static balance; ScoreWithoutMove, asked afterwards for the same
// position, returns true with the mate or stalemate score when the side to
// move has no legal move.
i16 EvaluateBeforeMoveTest(u16 rootPly);
bool ScoreWithoutMove(u16 rootPly, i16* score);
i16 PullTowardBound(i16 score, const ScoreBound& bound);

// Material plus piece-square sums of the side to move minus the opponent's.
i16 StaticBalance();

}  // namespace quintar
