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

// Whether a reported value is exact or only a bound (a root move that
// failed high or low in its window, before the search again).
enum class ReportedBound { kExact, kLower, kUpper };

// The UCI form of an iteration's line: "info depth D score cp S|mate N
// [lowerbound|upperbound] time MS nodes N nps R pv MOVES" with the score
// from the side to move's view, mate in N moves as "mate N" (negative when
// the side to move is mated), the variation in coordinates.
void PrintUciInfoLine(int depth, int value, const MoveNode* path, ReportedBound bound);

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
