#include "search/output.h"

#include <cstdio>

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/rootsearch.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

u32 nodeCount = 0, nodeCorrection = 0, interiorNodes = 0, leafNodes = 0, quiesNodes = 0;
u32 illegalTtMoves = 0;

void ResetSearchCounters() {
  nodeCount = nodeCorrection = interiorNodes = leafNodes = quiesNodes = 0;
  illegalTtMoves = 0;
}

namespace {

constexpr int kMaxDepthColumn = 31;
constexpr const char* kKibitzPrefix = "tellics whisper kibitz ";
constexpr const char* kMateNote = "--> Shortest mate found!";

// Iterations beyond 31 show 0 in the depth column.
int DepthColumn(int depth) { return depth >= 1 && depth <= kMaxDepthColumn ? depth : 0; }

// Centiseconds since the search started, from a fresh clock reading.
int ElapsedCentiseconds() {
  return static_cast<int>((ReadClockSeconds() - searchStartTime) * 100.0);
}

unsigned long Wide(u32 value) { return static_cast<unsigned long>(value); }

}  // namespace

// Depth, value, time, nodes and the path of the first root move, with the
// mate note for an edited position once a mate has been found.
void PrintThinkingLine(int depth, int value, const MoveNode* path) {
  std::printf("%2d ", DepthColumn(depth));
  std::printf("%d ", value);
  std::printf("%d ", ElapsedCentiseconds());
  std::printf("%lu ", Wide(nodeCount));
  PrintPath(path);
  if (positionEdited && mateFound) std::printf(" (%s)", kMateNote);
  std::printf("\n");
}

// The same figures as a whisper to the chess server, each number behind its
// own prefix.
void PrintKibitzLine(int depth, int value, const MoveNode* path) {
  std::printf("%s%2d ", kKibitzPrefix, DepthColumn(depth));
  std::printf("%s%d ", kKibitzPrefix, value);
  std::printf("%s%d ", kKibitzPrefix, ElapsedCentiseconds());
  std::printf("%s%lu ", kKibitzPrefix, Wide(nodeCount));
  PrintPath(path);
  std::printf("\n");
}

// Node figures, the root's table store and table figures, the summary of
// rejected table moves, and the generator figures, in that order.
void PrintSearchStatistics(const Move& best, i16 score, int storeDepth, u32 storeNodes) {
  const u32 nodes = nodeCount - nodeCorrection;
  nodeCount = nodes;
  if (showHashStats) {
    const unsigned long speed =
        (nodes == 0 || lastLoopSeconds == 0.0)
            ? 0UL
            : static_cast<unsigned long>(static_cast<double>(nodes) / lastLoopSeconds);
    std::printf("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", Wide(nodes),
                Wide(interiorNodes), Wide(leafNodes), Wide(quiesNodes), speed);
  }
  if (transpo == 1) {
    TtStore(storeDepth, kTtFlagExact, best, score, storeNodes);
    if (showHashStats) {
      const u32 filled = TtFilledCount();
      const double hitRate =
          ttReads == 0 ? 0.0 : 100.0 * static_cast<double>(ttHits) / static_cast<double>(ttReads);
      std::printf("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", Wide(filled),
                  TtFillPercentage(), Wide(ttReads), Wide(ttHits), hitRate, Wide(ttWrites));
      std::printf("%lu collisions, %lu expected\n", Wide(ttCollisions),
                  Wide(TtExpectedCollisions(filled + ttCollisions)));
    }
    if (illegalTtMoves != 0)
      std::printf("# stored moves rejected: %d\n", static_cast<int>(illegalTtMoves));
  }
  if (showHashStats) {
    const double average = generatorCalls == 0 ? 0.0
                                               : static_cast<double>(movesGenerated) /
                                                     static_cast<double>(generatorCalls);
    std::printf("%lu moves in %lu times (%5.2f)\n", Wide(movesGenerated), Wide(generatorCalls),
                average);
  }
}

// A comment line, for the GUI reads every line: "Illegal move" there would
// claim that the opponent's last move was illegal.
void PrintUnfitStoredMove(const Move& move) {
  char text[8];
  FormatMoveText(move, text);
  std::printf("# stored move does not fit the board: %s\n", text);
}

}  // namespace quintar
