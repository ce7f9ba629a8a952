#include "board/movelist.h"

#include <cstdio>
#include <cstdlib>

#include "board/console.h"

namespace quintar {

u16 allocatedMoveLists = 0;

// Move lists come straight from malloc: the blocks are small enough for the
// allocator's per-thread caches, and the sanitizer build sees every block.

void ResetMoveListCounter() { allocatedMoveLists = 0; }

void AllocationFailure() {
  Print("ERROR: malloc van ptr mislukt\n");
  std::exit(0);
}

Move* AllocateMoveList(int count) {
  Move* block = static_cast<Move*>(std::malloc(sizeof(Move) * static_cast<size_t>(count)));
  if (block == nullptr) AllocationFailure();
  ++allocatedMoveLists;
  return block;
}

void FreeMoveList(Move* list) {
  std::free(list);
  --allocatedMoveLists;
}

}  // namespace quintar
