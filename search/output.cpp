#include "search/output.h"

#include <cstdio>

#include "board/console.h"
#include "board/coordinatemove.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evalparams.h"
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

// Centiseconds since the search started, from a fresh clock reading (under
// "nps" its nodes counted as time).
int ElapsedCentiseconds() { return SearchElapsedCentiseconds(); }

unsigned long Wide(u32 value) { return static_cast<unsigned long>(value); }

// The protocol's score of a mate in N moves is 100000 + N (-100000 - N for
// being mated). Mate scores lie within this many plies of kMateValue: the
// deepest path a search can make.
constexpr int kProtocolMate = 100000;
constexpr int kMateBand = kSearchReserve;

// The plain thinking line: depth, score, centiseconds, nodes and the moves
// of the path in coordinates, one blank between them.
void PrintPlainThinkingLine(int depth, int value, const MoveNode* path) {
  Print("%2d %d %d %lu", depth, ProtocolScore(value), ElapsedCentiseconds(), Wide(nodeCount));
  for (; path != nullptr; path = path->next) {
    char text[kCoordinateMoveSize];
    FormatCoordinateMove(path->move, text);
    Print(" %s", text);
  }
  Print("\n");
}

}  // namespace

// A score in evaluation units (the side to move's view) in the protocol's
// units: centipawns of the current pawn value, and mates as 100000 + N for
// mate in N moves, -100000 - N for mated in N (a mate at d plies scores
// kMateValue - d, and d plies are (d + 1) / 2 moves of the mating side).
int ProtocolScore(int value) {
  if (value <= kMateValue && value >= kMateValue - kMateBand) {
    return kProtocolMate + (kMateValue - value + 1) / 2;
  }
  if (value >= -kMateValue && value <= -kMateValue + kMateBand) {
    return -kProtocolMate - (kMateValue + value + 1) / 2;
  }
  const int pawn = pieceValue[kWhiteBit | kPawn];
  return pawn > 0 ? value * 100 / pawn : value;
}

// Depth, value, time, nodes and the path of the first root move. With
// plainMoves in the protocol's forms (see PrintPlainThinkingLine); without
// it as the engine's own texts: the value in evaluation units, the path in
// cells of move text, and the mate note for an edited position once a
// mate has been found.
void PrintThinkingLine(int depth, int value, const MoveNode* path) {
  if (plainMoves) {
    PrintPlainThinkingLine(depth, value, path);
    return;
  }
  Print("%2d ", DepthColumn(depth));
  Print("%d ", value);
  Print("%d ", ElapsedCentiseconds());
  Print("%lu ", Wide(nodeCount));
  PrintPath(path);
  if (positionEdited && mateFound) Print(" (%s)", kMateNote);
  Print("\n");
}

void PrintUciInfoLine(int depth, int value, const MoveNode* path, ReportedBound bound) {
  const int protocolScore = ProtocolScore(value);
  const i64 ms = SearchElapsedMs();
  const i64 speed = static_cast<i64>(nodeCount) * 1000 / (ms > 0 ? ms : 1);
  PrintProtocol("info depth %d score ", depth);
  if (protocolScore >= kProtocolMate) {
    PrintProtocol("mate %d", protocolScore - kProtocolMate);
  } else if (protocolScore <= -kProtocolMate) {
    PrintProtocol("mate %d", protocolScore + kProtocolMate);
  } else {
    PrintProtocol("cp %d", protocolScore);
  }
  if (bound == ReportedBound::kLower) PrintProtocol(" lowerbound");
  if (bound == ReportedBound::kUpper) PrintProtocol(" upperbound");
  PrintProtocol(" time %lld nodes %lu nps %lld pv", static_cast<long long>(ms), Wide(nodeCount),
                static_cast<long long>(speed));
  for (; path != nullptr; path = path->next) {
    char text[kCoordinateMoveSize];
    FormatCoordinateMove(path->move, text);
    PrintProtocol(" %s", text);
  }
  PrintProtocol("\n");
}

// The same figures as a whisper to the chess server, each number behind its
// own prefix.
void PrintKibitzLine(int depth, int value, const MoveNode* path) {
  Print("%s%2d ", kKibitzPrefix, DepthColumn(depth));
  Print("%s%d ", kKibitzPrefix, value);
  Print("%s%d ", kKibitzPrefix, ElapsedCentiseconds());
  Print("%s%lu ", kKibitzPrefix, Wide(nodeCount));
  PrintPath(path);
  Print("\n");
}

void TakeOffNodeCorrection() { nodeCount -= nodeCorrection; }

void PrintNodeStatistics() {
  if (!showHashStats) return;
  const u32 nodes = nodeCount;
  const unsigned long speed =
      (nodes == 0 || lastLoopSeconds == 0.0)
          ? 0UL
          : static_cast<unsigned long>(static_cast<double>(nodes) / lastLoopSeconds);
  Print("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", Wide(nodes), Wide(interiorNodes),
        Wide(leafNodes), Wide(quiesNodes), speed);
}

// The fill and probe figures while the statistics are on, and the summary
// of rejected table moves whenever there were some.
void PrintTableStatistics() {
  if (transpo != 1) return;
  if (showHashStats) {
    const u32 filled = TtFilledCount();
    const double hitRate =
        ttReads == 0 ? 0.0 : 100.0 * static_cast<double>(ttHits) / static_cast<double>(ttReads);
    Print("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", Wide(filled),
          TtFillPercentage(), Wide(ttReads), Wide(ttHits), hitRate, Wide(ttWrites));
    Print("%lu collisions, %lu expected\n", Wide(ttCollisions),
          Wide(TtExpectedCollisions(filled + ttCollisions)));
  }
  if (illegalTtMoves != 0) Print("# stored moves rejected: %d\n", static_cast<int>(illegalTtMoves));
}

void PrintGeneratorStatistics() {
  if (!showHashStats) return;
  const double average = generatorCalls == 0 ? 0.0
                                             : static_cast<double>(movesGenerated) /
                                                   static_cast<double>(generatorCalls);
  Print("%lu moves in %lu times (%5.2f)\n", Wide(movesGenerated), Wide(generatorCalls), average);
}

// A comment line, for the GUI reads every line: "Illegal move" there would
// claim that the opponent's last move was illegal.
void PrintUnfitStoredMove(const Move& move) {
  char text[8];
  FormatMoveText(move, text);
  Print("# stored move does not fit the board: %s\n", text);
}

}  // namespace quintar
