// Prefetching the table slots of the positions a node's moves lead to,
// well before each child is made: a child reads the table as soon as it
// is made, and slots asked for only then are still on their way from
// memory when it reads them.
#pragma once

#include "board/makemove.h"
#include "board/types.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/transposition.h"

namespace quintar {

// Asks for the table slots of the move that most likely comes next from a
// heap whose top (heap[0]) has just been taken, heap[1..last] left: the
// larger of the top's two children by their entries (for a settled heap
// exactly the next move; for a keyed one the counters may reorder them),
// with the key predicted for an ordinary move (LikelyLowKeyAfterMove).
[[gnu::always_inline]] inline void TtPrefetchNextChild(const Move* list, const HeapEntry* heap,
                                                       int last) {
  constexpr HeapEntry kIndexBits = 0xFF;
  const HeapEntry next = (last >= 2 && heap[2] > (heap[1] | kIndexBits)) ? heap[2] : heap[1];
  TtPrefetchIndexKey(LikelyLowKeyAfterMove(list[HeapIndex(next)]));
}

// Asks for the table slots of the move a node chose before (the first of
// the line in its slot), which its first child reads: asked for as the
// node starts, they come in while the node waits for its own slots.
[[gnu::always_inline]] inline void TtPrefetchRefutationChild(const MoveNode* line) {
  if (line != nullptr) TtPrefetchIndexKey(LikelyLowKeyAfterMove(line->move));
}

}  // namespace quintar
