// Evasions of a single check other than king moves: captures of the checker
// and interpositions.
#pragma once

#include "board/attacks.h"

namespace quintar {

// Each writes its moves at `out` and returns the next free record.
Move* GenerateCheckerCaptures(const Checker& checker, Move* out);
Move* GeneratePawnCheckerCaptures(const Checker& checker, Move* out);
Move* GenerateInterpositions(const Checker& checker, Move* out);

// Appends the evasions of a single or double check (timesInCheck 1 or 2)
// in the fixed order; king moves last.
Move* GenerateEvasions(Move* out);

}  // namespace quintar
