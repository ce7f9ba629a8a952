// Prefetching the table slots of the positions a node's moves lead to,
// well before each child is made: a child reads the table as soon as it
// is made, and slots asked for only then are still on their way from
// memory when it reads them.
#pragma once

#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/types.h"
#include "search/ordering.h"
#include "search/transposition.h"

namespace quintar {

// The bucket's half of the key after an ordinary move or capture, for a
// prefetch only: what a lost castling right or a special move would change
// is left out, which saves LowKeyAfterMove's tests for them (a dozen
// instructions while castling rights stand, at every move taken from a
// heap). Such a move asks for another bucket than it reads: its child then
// waits for its load, with the same result.
[[gnu::always_inline]] inline u32 LikelyLowKeyAfterMove(const Move& move) {
  const Square from = move.from;
  const Square to = move.to;
  const HashKey* own = kCodeTables.keys[board[from]];
  const HashKey* victim = kCodeTables.keys[board[to]];
  if (own == nullptr) return hashHistory[ply].low;  // no piece to move: any bucket will do
  u32 k = hashHistory[ply].low ^ movedHash.low ^ own[from].low ^ own[to].low;
  if (victim != nullptr) k ^= victim[to].low;
  const Square epBefore = epSquareHistory[ply];
  if (epBefore != kNoEpSquare) k ^= enPassantHashTable[FileOf(epBefore)].low;
  return k;
}

// Asks for the table slots of the move that most likely comes next from a
// heap whose top (heap[0]) has just been taken, heap[1..last] left: the
// larger of the top's two children by their entries (for a settled heap
// exactly the next move; for a keyed one the counters may reorder them).
[[gnu::always_inline]] inline void TtPrefetchNextChild(const Move* list, const HeapEntry* heap,
                                                       int last) {
  constexpr HeapEntry kIndexBits = 0xFF;
  const HeapEntry next = (last >= 2 && heap[2] > (heap[1] | kIndexBits)) ? heap[2] : heap[1];
  TtPrefetchIndexKey(LikelyLowKeyAfterMove(list[HeapIndex(next)]));
}

}  // namespace quintar
