// Free lists of fixed-size heap blocks, for the generators' move lists and
// the searches' path nodes: a block that is given back is kept and handed
// out again, so a search allocates only while it reaches deeper than any
// search before it. A sanitizer build hands every block to malloc and free
// instead, so that it still sees each one.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "board/movelist.h"

namespace quintar::blockpool {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseBlocks = false;
#else
constexpr bool kReuseBlocks = true;
#endif

// A free block, linked through its first bytes.
struct FreeEntry {
  FreeEntry* next;
};

// A new block from malloc; ends the process with the allocation message
// when there is none.
inline void* Allocate(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block == nullptr) AllocationFailure();
  return block;
}

// The first free block of the list, or null.
inline void* Pop(FreeEntry** list) {
  FreeEntry* entry = *list;
  if (entry != nullptr) *list = entry->next;
  return entry;
}

// Gives a block back to the list (to free in a sanitizer build).
inline void Push(FreeEntry** list, void* block) {
  if (!kReuseBlocks) {
    std::free(block);
    return;
  }
  FreeEntry* entry = static_cast<FreeEntry*>(block);
  entry->next = *list;
  *list = entry;
}

}  // namespace quintar::blockpool
