// Move ordering: the comparison, the root heap sort, the in-search heap and
// the history counters.
#pragma once

#include "board/types.h"

namespace quintar {

extern u16 historyTable[2][kSquareSlots][kSquareSlots];
// How many times each side's counters have changed (64 bits, so that no
// count comes round again): a heap of settled values notes the count when
// it reads them, and reads them again only after a change.
extern u64 historyChanges[2];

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

// Reads the side to move's counters again into the settled entries
// heap[0..n-1] (each entry keeps its place): a sift after it compares what
// a keyed sift would compare now. For a heap whose counters can change in
// the searches below, but seldom do.
void RefreshSettledHeap(const Move* list, HeapEntry* heap, int n);

// A settled heap whose first move is taken before the heap is built. The
// first move the heap gives is a best one; when no other move is as good
// it is known without the heap, and a node that it cuts off never builds
// the heap (about half the nodes below which only the horizon lies).
// StartSettledHeap returns the list index of that move, the heap left
// unbuilt, or -1 with the heap built as BuildSettledHeap builds it. With
// `tacticalFirst` it looks at the replies on the last square, promotions
// and captures alone when there are any (each is better than every other
// move), and fills no entry before one is needed: for long lists of mostly
// quiet moves. *filled tells whether the entries are written. A list of
// one move writes none, and taking its move leaves nothing to build.
inline int StartSettledHeap(const Move* list, int n, HeapEntry* heap, bool tacticalFirst,
                            bool* filled);
// After list[first] was taken without the heap: writes the entries when
// they are not, builds the heap and does the first take's sift, which
// leaves the heap as taking that move from it would have.
void TakeFirstFromBuiltHeap(const Move* list, int n, HeapEntry* heap, int first, bool filled);

// The steps of StartSettledHeap: the entries (entry i for list[i]) and the
// sifts of BuildSettledHeap; the index of the only entry of the largest
// value, or -1; the same asked of the replies, promotions and captures
// alone, before any entry is written (kNoTacticalMove when there is none).
void FillSettledHeap(const Move* list, int n, HeapEntry* heap);
void HeapifySettled(HeapEntry* heap, int n);
int UniqueSettledBest(const HeapEntry* heap, int n);
// FillSettledHeap, then UniqueSettledBest, in one pass over the list.
int FillSettledHeapUniqueBest(const Move* list, int n, HeapEntry* heap);
constexpr int kNoTacticalMove = -2;
int UniqueBestTacticalMove(const Move* list, int n);

inline int StartSettledHeap(const Move* list, int n, HeapEntry* heap, bool tacticalFirst,
                            bool* filled) {
  // A single move is the first; its node never needs the heap.
  if (n == 1) {
    *filled = false;
    return 0;
  }
  if (tacticalFirst) {
    const int first = UniqueBestTacticalMove(list, n);
    *filled = first < 0;
    if (first >= 0) return first;
    if (first == -1) {
      BuildSettledHeap(list, n, heap);
      return -1;
    }
  }
  *filled = true;
  const int first = FillSettledHeapUniqueBest(list, n, heap);
  if (first < 0) HeapifySettled(heap, n);
  return first;
}

// Zero counters: the state at process start and before every root search.
void ClearHistory();
// Adds 2^depth (16-bit, wrapping) to the counter of a non-capture.
void AddHistoryBonus(Color side, const Move& move, int depth);

}  // namespace quintar
