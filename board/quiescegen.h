// Moves of the quiescence search: captures and step promotions, or every
// evasion in check. Relies on the check and pin results left by Evaluate.
#pragma once

#include "board/types.h"

namespace quintar {

void GenerateQuiescenceMoves(Move** list, u8* count);

// The moves GenerateQuiescenceMoves hands out, written into a block from
// OpenMoveList; returns their number (not yet capped at kMaxMoveCount).
// The caller hands the block on with FinishMoveList, which keeps the
// statistics, or takes it back uncounted with CloseMoveList(block, 0, ...).
int WriteQuiescenceMoves(Move* block);

}  // namespace quintar
