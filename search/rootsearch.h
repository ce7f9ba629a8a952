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
// The depth of analysis, the front end's default depth limit and the
// deepest iteration of a long budget.
constexpr int kMaxDepthLimit = 96;
extern int maxSearchDepth;
// Elapsed seconds at the end of the last move loop (for the n/s figure).
extern double lastLoopSeconds;

// Sets the deepest iteration of the next root searches.
void SetMaxSearchDepth(int depth);

// Makes the running (or the next) search stop at its next test.
void RequestSearchStop();

// The values of this file's globals at process start.
void ResetRootSearchState();

// The end of a root search: the node correction taken off nodeCount, the
// node statistics, the root's table store (best move, score, depth, the
// nodes counted before the correction), then the table and generator
// statistics.
void CloseRootSearch(const Move& best, i16 score, int storeDepth, u32 storeNodes);

// Chooses the move of the side to move; best->from == 0 means none. False
// when the side to move has no legal move (the game is over).
bool RootSearch(i8 depth, Move* best, i16* score);

}  // namespace quintar
