// A move in plain coordinate notation: from square, to square and a
// lower-case promotion letter ("g1f3", "e1g1", "e7e8q"), the form every
// GUI reads and sends.
#pragma once

#include "board/types.h"

namespace quintar {

// Longest coordinate text, with its terminating NUL.
constexpr int kCoordinateMoveSize = 6;

// Writes the coordinate text of a move into text[kCoordinateMoveSize].
// Castling is the king's step (e1g1, e8c8), en passant the pawn's step.
void FormatCoordinateMove(const Move& move, char* text);

}  // namespace quintar
