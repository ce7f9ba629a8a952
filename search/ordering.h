// Move ordering: the comparison, the root heap sort, the in-search heap and
// the history counters.
#pragma once

#include "board/types.h"

namespace quintar {

extern u16 historyTable[2][kSquareSlots][kSquareSlots];

// > 0 when a is better than b, < 0 when worse, 0 when equal.
int CompareMoves(const Move& a, const Move& b);

void SortRootMoves(Move* list, int n);
void SiftRootMoves(Move* list, int r, int last);
void SiftMoveHeap(Move* list, int r, int last);

// The searches' heap over a list of n moves, kept as one 64-bit entry per
// move: the parts of CompareMoves that cannot change while the node's
// moves are tried (last-square reply, promotion, victim, mover) as a
// number in the high half, the move's history slot and its index in the
// list below. Comparing two entries is CompareMoves on their moves; equal
// numbers fall back to the history counters, read when compared because
// the searches below change them. The list itself stays untouched.
using HeapEntry = u64;
inline int HeapIndex(HeapEntry entry) { return static_cast<int>(entry & 0xFF); }

// Fills heap[0..n-1] for the list and builds the heap the way the searches
// start (SiftKeyedHeap from n/2 - 1 down to 1; the top joins at the first
// take). Needs n <= kMaxMoveCount and the position of the node.
void BuildKeyedHeap(const Move* list, int n, HeapEntry* heap);
// SiftMoveHeap on the entries: the better move rises, ties stop the sift.
void SiftKeyedHeap(HeapEntry* heap, int r, int last);

// The same heap for a node below which no history counter changes (the
// quiescence search, and a node whose moves lead to the horizon): each
// entry holds its move's whole comparison value, the counter read once
// when the heap is built, above the index; a sift then compares entries
// without looking anything up (about a third of the heap's instructions).
// The order of the moves taken is the one the keyed heap gives.
void BuildSettledHeap(const Move* list, int n, HeapEntry* heap);
void SiftSettledHeap(HeapEntry* heap, int r, int last);

// Zero counters: the state at process start and before every root search.
void ClearHistory();
// Adds 2^depth (16-bit, wrapping) to the counter of a non-capture.
void AddHistoryBonus(Color side, const Move& move, int depth);

}  // namespace quintar
