// Counted heap storage of the generators' move lists.
#pragma once

#include "board/types.h"

namespace quintar {

// Live MoveList blocks (16-bit, wrapping); 0 between searches.
extern u16 allocatedMoveLists;

// Zero count, as at process start and at every full initialisation.
void ResetMoveListCounter();

// A block with room for kGeneratorCapacity moves for a generator to write
// into, not yet counted; ends the process with the allocation message on
// failure. Blocks are reused (board/blockpool.h).
Move* OpenMoveList();
// Hands an open block with `count` moves to the caller as a counted
// MoveList in *list, or takes it back when count is 0 (*list untouched).
void CloseMoveList(Move* block, int count, Move** list);
// Frees a block handed out by a generator.
void FreeMoveList(Move* list);

// Prints the allocation failure message and ends the process (status 0).
[[noreturn]] void AllocationFailure();

}  // namespace quintar
