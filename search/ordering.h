// Move ordering: the comparison, the root heap sort, the in-search heap and
// the history counters.
#pragma once

#include "board/types.h"

namespace quintar {

extern u16 historyTable[2][153][153];

// > 0 when a is better than b, < 0 when worse, 0 when equal.
int CompareMoves(const Move& a, const Move& b);

void SortRootMoves(Move* list, int n);
void SiftRootMoves(Move* list, int r, int last);
void SiftMoveHeap(Move* list, int r, int last);

// The searches' heap over a list of n moves, kept as one 32-bit entry per
// move: the parts of CompareMoves that cannot change while the node's
// moves are tried (last-square reply, promotion, victim, mover) as a
// number above the move's index in the list. Comparing two entries is
// CompareMoves on their moves; equal numbers fall back to the history
// counters, read when compared because the searches below change them.
// The heap holds indices into the list, which itself stays untouched.
constexpr int kHeapIndexBits = 8;
inline int HeapIndex(u32 entry) { return static_cast<int>(entry & ((1u << kHeapIndexBits) - 1)); }

// Fills heap[0..n-1] for the list and builds the heap the way the searches
// start (SiftKeyedHeap from n/2 - 1 down to 1; the top joins at the first
// take). Needs n <= kMaxMoveCount and the position of the node.
void BuildKeyedHeap(const Move* list, int n, u32* heap);
// SiftMoveHeap on the entries: the better move rises, ties stop the sift.
void SiftKeyedHeap(const Move* list, u32* heap, int r, int last);

void ClearHistory();
// Adds 2^depth (16-bit, wrapping) to the counter of a non-capture.
void AddHistoryBonus(Color side, const Move& move, int depth);

}  // namespace quintar
