// Moves of the quiescence search: captures and step promotions, or every
// evasion in check. Relies on the check and pin results left by Evaluate.
#pragma once

#include "board/types.h"

namespace quintar {

void GenerateQuiescenceMoves(Move** list, u8* count);

}  // namespace quintar
