/*
 * Move blocks pass from a generator, which opens and closes them, to its caller, which frees them;
 * returned blocks go onto one shared free list.
 */
#include "board/movelist.h"

#include <cstdio>
#include <cstdlib>

#include "board/blockpool.h"
#include "board/console.h"
#include "board/movegen.h"

namespace quintar {

u16 allocatedMoveLists = 0;

void ResetMoveListCounter() { allocatedMoveLists = 0; }

void AllocationFailure() {
  Print("ERROR: malloc van ptr mislukt\n");
  std::exit(0);
}

namespace {

blockpool::FreeEntry* freeMoveBlocks = nullptr;

}  // namespace

Move* OpenMoveList() {
  // A returned block is itself handed to the free list as an entry, so it must be large enough for
  // one.
  static_assert(sizeof(Move) * kGeneratorCapacity >= sizeof(blockpool::FreeEntry));
  void* block = blockpool::kReuseBlocks ? blockpool::Pop(&freeMoveBlocks) : nullptr;
  if (block == nullptr) block = blockpool::Allocate(sizeof(Move) * kGeneratorCapacity);
  return static_cast<Move*>(block);
}

void CloseMoveList(Move* block, int count, Move** list) {
  if (count > 0) {
    *list = block;
    ++allocatedMoveLists;
  } else {
    // This block was never counted, so unlike in FreeMoveList the counter stays as it is.
    blockpool::Push(&freeMoveBlocks, block);
  }
}

void FreeMoveList(Move* list) {
  blockpool::Push(&freeMoveBlocks, list);
  --allocatedMoveLists;
}

}  // namespace quintar
