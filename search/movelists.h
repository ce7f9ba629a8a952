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

// A block with room for kGeneratorCapacity moves for a generator to write
// into, not yet counted; ends the process with the allocation message on
// failure. Blocks and path nodes are reused from free lists, so a search
// allocates only while it reaches deeper than before.
Move* OpenMoveList();
// Hands an open block with `count` moves to the caller as a counted
// MoveList in *list, or takes it back when count is 0 (*list untouched).
void CloseMoveList(Move* block, int count, Move** list);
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
