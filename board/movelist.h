// Counted heap storage of the generators' move lists.
#pragma once

#include "board/types.h"

namespace quintar {

// Live MoveList blocks (16-bit, wrapping); 0 between searches.
extern u16 allocatedMoveLists;

// Zero count, as at process start and at every full initialisation.
void ResetMoveListCounter();

// Allocates an exact-size block for `count` moves (count >= 1) and counts
// it; ends the process with the allocation message on failure.
Move* AllocateMoveList(int count);
// Frees a block handed out by a generator.
void FreeMoveList(Move* list);

// Prints the allocation failure message and ends the process (status 0).
[[noreturn]] void AllocationFailure();

}  // namespace quintar
