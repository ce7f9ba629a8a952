// Root search with iterative deepening.
#pragma once

#include "board/types.h"

namespace quintar {

extern u16 startPly;
extern u8 searchStop;
extern int mateFound;
// Deepest iteration of a root search unless a long budget or a hopeless
// node changes it.
constexpr int kDefaultMaxSearchDepth = 80;
extern int maxSearchDepth;
// Elapsed seconds at the end of the last move loop (for the n/s figure).
extern double lastLoopSeconds;

// Makes the running (or the next) search stop at its next test.
void RequestSearchStop();

// The values of this file's globals at process start.
void ResetRootSearchState();

// Chooses the move of the side to move; best->from == 0 means none. False
// when the side to move has no legal move (the game is over).
bool RootSearch(i8 depth, Move* best, i16* score);

}  // namespace quintar
