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

// Zero counters: the state at process start and before every root search.
void ClearHistory();
// Adds 2^depth (16-bit, wrapping) to the counter of a non-capture.
void AddHistoryBonus(Color side, const Move& move, int depth);

}  // namespace quintar
