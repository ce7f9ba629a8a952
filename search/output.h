// Search counters, thinking and kibitz lines, and the closing statistics.
#pragma once

#include "board/types.h"
#include "search/movelists.h"

namespace quintar {

extern u32 nodeCount, nodeCorrection, interiorNodes, leafNodes, quiesNodes;
extern u32 illegalTtMoves;

// The note on a table move that does not fit the board (a key collision).
void PrintUnfitStoredMove(const Move& move);
// Zero counters, as at process start.
void ResetSearchCounters();

void PrintThinkingLine(int depth, int value, const MoveNode* path);
void PrintKibitzLine(int depth, int value, const MoveNode* path);

// Takes the node correction off nodeCount, prints the statistics lines
// while showHashStats is set, and performs the root's table store in its
// place among them (best move, score, depth).
void PrintSearchStatistics(const Move& best, i16 score, int storeDepth, u32 storeNodes);

}  // namespace quintar
