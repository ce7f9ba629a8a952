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
// A score in evaluation units as the protocol writes it: centipawns, and
// 100000 + N / -100000 - N for mate in N moves.
int ProtocolScore(int value);
void PrintKibitzLine(int depth, int value, const MoveNode* path);

// Takes the credited table subtrees (nodeCorrection) off nodeCount.
void TakeOffNodeCorrection();

// The closing statistics of a root search, in the order printed: node
// figures (while showHashStats), table figures (while showHashStats, with
// the table on) with the count of rejected table moves, generator figures
// (while showHashStats).
void PrintNodeStatistics();
void PrintTableStatistics();
void PrintGeneratorStatistics();

}  // namespace quintar
