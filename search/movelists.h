// Counted heap storage of the searches: generator move lists and the
// principal-variation chains of MoveNode records.
#pragma once

#include "board/types.h"

namespace quintar {

struct MoveNode {
  char text[8];
  Move move;
  MoveNode* next;
};

// Live MoveList blocks and MoveNode records (16-bit, wrapping).
extern u16 allocatedMoveLists;
extern u16 allocatedPathMoves;

// Zero counts, as at process start and at every full initialisation.
void ResetAllocationCounters();

// Allocates an exact-size block for `count` moves (count >= 1) and counts
// it; ends the process with the allocation message on failure.
Move* AllocateMoveList(int count);
// Frees a block handed out by a generator.
void FreeMoveList(Move* list);

// A new node for the move (text made in the current position), next null.
MoveNode* NewPathMove(const Move& move);
// Frees a chain; null does nothing.
void FreePath(MoveNode* node);
// Prints a chain as eight-character cells, six per line, without newline.
void PrintPath(const MoveNode* node);

// Prints the allocation failure message and ends the process (status 0).
[[noreturn]] void AllocationFailure();

}  // namespace quintar
