// Static evaluation with mate and stalemate recognition.
#pragma once

#include "board/attacks.h"

namespace quintar {

// Table result handed to Evaluate: depth -1 for none, -2 to probe here.
constexpr i8 kTtNoEntry = -1;
constexpr i8 kTtProbeHere = -2;

// Score of the side to move: the mate score (ply - startPly - 10000), 0 for
// stalemate, -16000 in check with a move, otherwise material plus
// piece-square sums pulled toward a stored bound. Leaves the check and pin
// analysis of the position in place.
i16 Evaluate(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree);

// Material plus piece-square sums of the side to move minus the opponent's.
i16 StaticBalance();

bool HasKingMove(Square square);
bool HasInterposition(const Checker& checker);

// True when the side to move has at least one legal move (uses the current
// check and pin analysis).
bool SideToMoveHasMove();

}  // namespace quintar
