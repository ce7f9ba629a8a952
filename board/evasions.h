// Evasions of a single check other than king moves: captures of the checker
// and interpositions.
#pragma once

#include "board/attacks.h"

namespace quintar {

void GenerateCheckerCaptures(const Checker& checker, Move* buffer, u8* count);
void GeneratePawnCheckerCaptures(const Checker& checker, Move* buffer, u8* count);
void GenerateInterpositions(const Checker& checker, Move* buffer, u8* count);

// Appends the evasions of a single or double check (timesInCheck 1 or 2)
// in the fixed order; king moves last.
void GenerateEvasions(Move* buffer, u8* count);

}  // namespace quintar
