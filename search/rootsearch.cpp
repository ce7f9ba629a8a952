#include "search/rootsearch.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/console.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/validate.h"
#include "eval/evalparams.h"
#include "eval/evaluate.h"
#include "search/alphabeta.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/quiesce.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

u16 startPly = 0;
u8 searchStop = 0;
int mateFound = 0;
int maxSearchDepth = kDefaultMaxSearchDepth;
double lastLoopSeconds = 0.0;

void ResetRootSearchState() {
  startPly = 0;
  searchStop = 0;
  mateFound = 0;
  maxSearchDepth = kDefaultMaxSearchDepth;
  lastLoopSeconds = 0.0;
}

void RequestSearchStop() { searchStop = 1; }

void SetMaxSearchDepth(int depth) { maxSearchDepth = depth; }

void CloseRootSearch(const Move& best, i16 score, int storeDepth, u32 storeNodes) {
  TakeOffNodeCorrection();
  PrintNodeStatistics();
  if (transpo == 1) TtStore(storeDepth, kTtFlagExact, best, score, storeNodes);
  PrintTableStatistics();
  PrintGeneratorStatistics();
}

namespace {

constexpr int kBareSideDepth = 10;
constexpr u16 kMaxStartPly = 455;
constexpr i16 kHopeless = kHopelessScore;

inline i16 Negate(int v) { return static_cast<i16>(-v); }

// The clock's deadline has passed, or the node budget of "nps" is spent.
bool TimeIsUp() { return SearchLimitReached(); }

// The thinking line of an iteration's first root move (and its whisper in
// ICS mode), while thinking output is on; under UCI its info line, which
// says when the value is only a bound.
void ReportIteration(int depth, int value, const MoveNode* path,
                     ReportedBound bound = ReportedBound::kExact) {
  if (!postThinking) return;
  if (uciOutput) {
    PrintUciInfoLine(depth, value, path, bound);
    return;
  }
  PrintThinkingLine(depth, value, path);
  if (icsMode) PrintKibitzLine(depth, value, path);
}

// Moves entry k of both arrays to the front, the entries before it one
// place up.
void MoveToFront(Move* list, MoveNode** paths, int k) {
  const Move move = list[k];
  MoveNode* path = paths[k];
  for (int i = k; i > 0; --i) {
    list[i] = list[i - 1];
    paths[i] = paths[i - 1];
  }
  list[0] = move;
  paths[0] = path;
}

}  // namespace

// Iterative deepening over the ordered root moves: the first with an
// aspiration window of one pawn, the others with a null window and a
// re-search when they beat it. Stops on time, on a mate as short as the
// depth, on a hopeless score, at the depth limit or on a stop request; the
// best move (from 0 when there is none) and its score come back through the
// arguments, and the result is stored in the table. Returns false, with no
// move and the score untouched, when the side to move has no legal move.
bool RootSearch(i8 depth, Move* best, i16* score) {
  // 1-5. Clock and deadline, stop request, root side.
  StartSearchLimits();
  ResetGeneratorStatistics();
  mateFound = 0;
  if (moveNowRequest) {
    SetMoveNowRequest(0);
    searchStop = 1;
  } else {
    searchStop = 0;
  }
  searchStartTime = ReadClockSeconds();
  SetEngineColor(sideToMove);

  // 6-7. Empty paths and counters.
  MoveNode* rootPaths[kMoveBufferSize] = {};
  ResetSearchCounters();
  ResetTableCounters();
  lastLoopSeconds = 0.0;

  // 8. Depth clamp: long budgets go deeper, a bare or pawns-only side to
  // move on a short budget stays shallow.
  if (moveTimeBudget >= kLongBudgetMs) {
    maxSearchDepth = kMaxDepthLimit;
  } else if ((sideToMove == kWhite && (whiteBareKing || whitePawnsOnly)) ||
             (sideToMove == kBlack && (blackBareKing || blackPawnsOnly))) {
    maxSearchDepth = kBareSideDepth;
  }

  // 9. Depth 0: a quiescence search only, no move and no output.
  if (depth == 0) {
    BuildEvalTables();
    Quiesce(-kInfinity, kInfinity, &rootPaths[0], kTtProbeHere, 0, 0, 0);
    FreePath(rootPaths[0]);
    *best = Move{};
    QASSERT_POSITION();
    return true;
  }

  // 10-11. Depth limit and the ply that mate distances count from.
  const i8 limit = static_cast<i8>(depth < maxSearchDepth ? depth : maxSearchDepth);
  startPly = ply;
  if (ply > kMaxStartPly) {
    Print("Warning: startPly too big!\n");
    startPly = kMaxStartPly;
  }
  if (transpo == 1 && showHashStats) {
    Print("[%lu positions remaining in transposition table]\n",
          static_cast<unsigned long>(TtFilledCount()));
  }

  // 12-15. Fresh history, working tables, the root moves.
  ClearHistory();
  BuildEvalTables();
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  const int n = count;

  // 16. No legal move: the game is over (the caller says how).
  if (n == 0) {
    *best = Move{};
    QASSERT_POSITION();
    return false;
  }

  // 17-19. Order the moves, then put a fitting stored move in front.
  SortRootMoves(list, n);
  if (transpo == 1) {
    TtResult hit{};
    if (TtProbe(&hit)) {
      if (!StoredMoveFits(hit.move)) {
        PrintUnfitStoredMove(hit.move);
        illegalTtMoves = 1;
      } else if (ttMove == 1) {
        for (int k = 0; k < n; ++k) {
          if (SameMove(list[k], hit.move)) {
            MoveToFront(list, rootPaths, k);
            break;
          }
        }
      }
    }
  }

  // 20. One path per root move.
  for (int k = 0; k < n; ++k) rootPaths[k] = NewPathMove(list[k]);

  // 21. Iterative deepening.
  const i16 pawn = static_cast<i16>(pieceValue[kWhiteBit | kPawn]);
  i16 value = *score;
  i16 lastValue = 0;
  int d = 1;
  for (; d <= limit; ++d) {
    ++nodeCount;
    ++interiorNodes;
    if (TimeIsUp()) {
      searchStop = 1;
      value = lastValue;
      break;
    }

    for (int i = 0; i < n; ++i) {
      const Move move = list[i];
      const i8 childDepth = static_cast<i8>(d - 1);
      // A search stopped inside this move (clock or input) has no value:
      // the best move and score stay those found before it.
      const u8 stoppedBefore = searchStop;
      const i16 valueBefore = value;
      MakeMove(move);
      if (i == 0) {
        // The best move so far, in the aspiration window.
        const i16 a = d == 1 ? Negate(kInfinity) : static_cast<i16>(value - pawn);
        const i16 b = d == 1 ? kInfinity : static_cast<i16>(value + pawn);
        const i16 v = Negate(AlphaBeta(childDepth, Negate(b), Negate(a), &rootPaths[0]->next));
        lastValue = v;
        if (searchStop) {
          if (d == 1) value = 0;
          if (stoppedBefore) ReportIteration(d, v, rootPaths[0]);
        } else if (v >= b) {
          ReportIteration(d, v, rootPaths[0], ReportedBound::kLower);
          value = Negate(AlphaBeta(childDepth, Negate(kInfinity), Negate(v), &rootPaths[0]->next));
        } else if (v <= a) {
          ReportIteration(d, v, rootPaths[0], ReportedBound::kUpper);
          value = Negate(AlphaBeta(childDepth, Negate(v), kInfinity, &rootPaths[0]->next));
        } else {
          value = v;
          ReportIteration(d, v, rootPaths[0]);
        }
        if (searchStop && !stoppedBefore) value = d == 1 ? 0 : valueBefore;
      } else {
        // A null window around the best score; a move that beats it is
        // re-searched and becomes the first.
        const i16 v =
            Negate(AlphaBeta(childDepth, Negate(value + 1), Negate(value), &rootPaths[i]->next));
        lastValue = v;
        if (v > value && !searchStop) {
          const i16 w =
              Negate(AlphaBeta(childDepth, Negate(kInfinity), Negate(v), &rootPaths[i]->next));
          if (!searchStop) {
            value = w;
            MoveToFront(list, rootPaths, i);
            // A UCI client shows the last line's variation as the best
            // one: the new best move gets its line.
            if (uciOutput) ReportIteration(d, value, rootPaths[0]);
          }
        }
      }
      UnmakeMove();

      if (TimeIsUp()) searchStop = 1;
      if (searchStop) break;
      // A mate as short as the iteration cannot be improved on.
      if (value == kMateValue - d) {
        mateFound = 1;
        if (!analyzeMode) {
          if (postThinking) Print("--> Shortest mate found, stop searching\n");
          searchStop = 1;
          break;
        }
      }
    }

    lastLoopSeconds = ReadClockSeconds() - searchStartTime;
    AddHistoryBonus(sideToMove, list[0], d);
    if (!analyzeMode && value <= kHopeless) {
      if (postThinking) Print("--> Best value loses, stop searching\n");
      searchStop = 1;
      break;
    }
    if (TimeIsUp()) searchStop = 1;
    if (searchStop) break;
  }

  // 22. The best move; the lists and paths are released.
  *best = list[0];
  FreeMoveList(list);
  for (MoveNode*& path : rootPaths) {
    if (path != nullptr) FreePath(path);
    path = nullptr;
  }

  // 23. Statistics and the root's table store, for the iteration reached.
  CloseRootSearch(*best, value, d - 1, nodeCount);
  *score = value;
  QASSERT_POSITION();
  QASSERT(allocatedMoveLists == 0 && allocatedPathMoves == 0);
  return true;
}

}  // namespace quintar
