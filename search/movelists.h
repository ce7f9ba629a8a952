// Counted heap storage of the searches: the principal-variation chains of
// MoveNode records. (The generators' move lists live in board/movelist.h.)
#pragma once

#include "board/movelist.h"
#include "board/types.h"

namespace quintar {

struct MoveNode {
  char text[8];
  Move move;
  MoveNode* next;
};

// Live MoveNode records (16-bit, wrapping).
extern u16 allocatedPathMoves;

// Zero counts of both kinds of block, as at process start and at every full
// initialisation.
void ResetAllocationCounters();

// A new node for the move (text made in the current position), next null.
MoveNode* NewPathMove(const Move& move);
// Frees a chain; null does nothing.
void FreePath(MoveNode* node);
// Prints a chain as eight-character cells, six per line, without newline.
void PrintPath(const MoveNode* node);

}  // namespace quintar
