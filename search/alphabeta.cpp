#include "search/alphabeta.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/console.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/validate.h"
#include "eval/evaluate.h"
#include "search/childprefetch.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/quiesce.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

namespace {

constexpr int kFiftyMovePlies = 100;
constexpr i16 kDeepTroubleScore = -1000;
constexpr int kTroubleDepthLimit = 10;

inline i16 Negate(int v) { return static_cast<i16>(-v); }

// The nearest earlier position with the same side to move that can be the
// current one: two plies back each side has moved a piece away from where
// it stood, and no move takes a piece back to its square in the same move.
constexpr int kNearestRepetitionPlies = 4;

// Repetition of the current key since the last irreversible move, or fifty
// moves without one. The scan starts four plies back (see above), which
// saves one key comparison at every node.
bool IsDrawByRule() {
  if (HalfmoveClock() >= kFiftyMovePlies) return true;
  const int last = lastIrreversibleHistory[ply];
  const HashKey& key = hashHistory[ply];
  for (int p = ply - kNearestRepetitionPlies; p >= last; p -= 2) {
    if (SameKey(hashHistory[p], key)) return true;
  }
  return false;
}

// Replaces the line in the slot by a single node for the move. A slot that
// holds a line keeps its first node for the move, which saves giving it
// back and taking another. Flattened: the node is taken from the free list
// here rather than in a second call, at every table cut-off.
[[gnu::flatten]] void SetSingleMoveLine(MoveNode** pv, const Move& move) {
  MoveNode* node = *pv;
  if (node == nullptr) {
    *pv = NewPathMove(move);
    return;
  }
  FreePath(node->next);
  node->next = nullptr;
  SetPathMove(node, move);
}

// Marks the first cell of a quiescence line with a leading dot.
void MarkQuiescenceStart(MoveNode* node) {
  if (node != nullptr) node->dotted = true;
}

// Takes the dot off a cell that now starts a full-width line (a promotion
// keeps its letter, which the dot pushes out of the text).
void ClearQuiescenceMark(MoveNode* node) { node->dotted = false; }

// Makes the move, searches it with the window (alpha, beta) seen from the
// child, takes it back and returns its value from this node's side.
i16 SearchChild(const Move& move, i8 childDepth, i16 alpha, i16 beta, MoveNode** line) {
  TtPrefetch(MakeMove(move));
  const i16 v = Negate(AlphaBeta(childDepth, Negate(beta), Negate(alpha), line));
  UnmakeSearchMove();
  return v;
}

// Null-window test of a move after the first: a line that beats `best`
// replaces the one behind the first node of *pv and is re-searched with the
// window (-16000, w) when it did not already reach beta. Returns whether the
// move improves and its value in *value.
bool TestMove(const Move& move, i8 childDepth, i16 alpha, i16 beta, i16 best, MoveNode** pv,
              i16* value) {
  TtPrefetch(MakeMove(move));
  MoveNode* line = nullptr;
  const i16 w = AlphaBeta(childDepth, Negate(alpha + 1), Negate(alpha), &line);
  bool improves = false;
  if (-w <= best || searchStop) {
    FreePath(line);
  } else {
    improves = true;
    FreePath((*pv)->next);
    (*pv)->next = line;
    *value = (-w < beta) ? Negate(AlphaBeta(childDepth, -kInfinity, w, &(*pv)->next)) : Negate(w);
  }
  UnmakeSearchMove();
  return improves;
}

}  // namespace

namespace {

// What the entry steps of a node hand on to its moves.
struct NodeEntry {
  i16 alpha0;      // alpha as called
  u32 entryNodes;  // nodeCount at entry
  i8 ttDepth;      // the table's depth, kTtNoEntry for none
  Move tableMove;  // the table's move when ttDepth >= 0
};

i16 SearchNodeMoves(i8 depth, i16 alpha, i16 beta, MoveNode** pv, const NodeEntry& entry);

}  // namespace

// Fail-soft negamax below a root move with repetition and fifty-move draws,
// table cut-offs, the previous best move and the table move first, null
// windows after the first move, a check extension on long budgets, history
// updates and a table store. On return *pv holds the node's best line.
i16 AlphaBeta(i8 depth, i16 alpha, i16 beta, MoveNode** pv) {
  const i16 alpha0 = alpha;
  const u32 entryNodes = nodeCount;
  u32 nodes0 = entryNodes;
  CountNodeForPoll();
  TtPrefetchRefutationChild(*pv);

  // 1. Draw by repetition or by the fifty-move rule.
  if (IsDrawByRule()) {
    ++leafNodes;
    nodeCount = nodes0 + 1;
    return 0;
  }

  // At the end of the per-ply stacks no move is made: the node is a horizon.
  if (ply >= kMaxSearchPly) depth = 0;

  // A horizon node evaluates before it reads the table, as the quiescence
  // search does: the table's slots, prefetched when the move was made, are
  // still on their way from memory when the probe comes right after the
  // make, and the evaluation's work hides that wait. A table cut-off then
  // throws the evaluation away, which costs less than the wait (the
  // evaluation changes nothing the cut-off reads).
  NodeEvaluation evaluation{false, 0};
  if (depth <= 0) evaluation = EvaluateNode();

  // 2. Table probe.
  TtResult hit{};
  i8 ttDepth = kTtNoEntry;
  u8 ttFlag = kTtFlagNone;
  i16 ttScore = 0;
  u32 ttSubtree = 0;
  if (transpo == 1 && TtProbe(&hit)) {
    ttDepth = hit.depth;
    ttFlag = hit.flag;
    ttScore = hit.score;
    ttSubtree = hit.subtree;

    // 3. The stored move must fit the board (a key collision otherwise).
    if (!StoredMoveFits(hit.move)) {
      PrintUnfitStoredMove(hit.move);
      ++illegalTtMoves;
      ttDepth = kTtNoEntry;
      ttFlag = kTtFlagNone;
      ttScore = 0;
      ttSubtree = 0;
    }
  }
  const Move tableMove = hit.move;

  // 4. Table cut-off, or a narrower window.
  if (ttValue == 1 && ttDepth >= depth) {
    if (Keepmethod == kKeepBigAll) {
      nodeCorrection += ttSubtree;
      nodes0 += ttSubtree;
      nodeCount = nodes0;
    }
    if (ttFlag == kTtFlagExact) {
      ++leafNodes;
      nodeCount = nodes0 + 1;
      SetSingleMoveLine(pv, tableMove);
      return ttScore;
    }
    if (ttFlag == kTtFlagLower) {
      alpha = alpha0 > ttScore ? alpha0 : ttScore;
    } else if (ttScore < beta) {
      beta = ttScore;
    }
    if (alpha >= beta) {
      ++leafNodes;
      nodeCount = nodes0 + 1;
      SetSingleMoveLine(pv, tableMove);
      return ttScore;
    }
  }

  // 5. Horizon: the quiescence search, handed the table result.
  if (depth <= 0) {
    const i16 v = Quiesce(alpha, beta, pv, ttDepth, ttScore, ttFlag, ttSubtree, &evaluation);
    MarkQuiescenceStart(*pv);
    return v;
  }

  // 6. Interior node.
  ++interiorNodes;
  nodeCount = nodes0 + 1;
  return SearchNodeMoves(depth, alpha, beta, pv, NodeEntry{alpha0, entryNodes, ttDepth, tableMove});
}

namespace {

// Steps 7 to 15 of AlphaBeta, for an interior node: out of line, because
// most nodes end at the horizon or at the table, and their entry and exit
// are cheaper without the heap and the move loop's registers.
[[gnu::noinline]] i16 SearchNodeMoves(i8 depth, i16 alpha, i16 beta, MoveNode** pv,
                                      const NodeEntry& entry) {
  const i16 alpha0 = entry.alpha0;
  const i8 ttDepth = entry.ttDepth;
  const Move tableMove = entry.tableMove;
  i16 best = 0;
  bool searched = false;
  bool cutoff = false;
  Move bestMove{};
  const i8 childDepth = static_cast<i8>(depth - 1);

  // 7. The move this node chose on the previous iteration.
  bool refutationSearched = false;
  Move refutation{};
  if (ref == 1 && *pv != nullptr) {
    MoveNode* first = *pv;
    ClearQuiescenceMark(first);
    refutation = first->move;
    refutationSearched = true;
    const i16 v = SearchChild(refutation, childDepth, alpha, beta, &first->next);
    if (searchStop) return -kInfinity;
    best = v;
    bestMove = refutation;
    searched = true;
    if (v >= beta) {
      cutoff = true;
    } else if (v > alpha) {
      alpha = v;
    }
  } else {
    FreePath(*pv);
    *pv = nullptr;
  }

  // 8. The table move, unless it is the refutation move.
  bool tableMoveSearched = false;
  if (!cutoff && ttMove == 1 && ttDepth >= 0 &&
      !(refutationSearched && SameMove(tableMove, refutation))) {
    tableMoveSearched = true;
    if (!searched) {
      *pv = NewPathMove(tableMove);
      const i16 v = SearchChild(tableMove, childDepth, alpha, beta, &(*pv)->next);
      if (searchStop) return -kInfinity;
      best = v;
      bestMove = tableMove;
      searched = true;
      if (v >= beta) {
        cutoff = true;
      } else if (v > alpha) {
        alpha = v;
      }
    } else {
      i16 v = 0;
      if (TestMove(tableMove, childDepth, alpha, beta, best, pv, &v)) {
        SetPathMove(*pv, tableMove);
        best = v;
        bestMove = tableMove;
        if (best >= beta) {
          cutoff = true;
        } else if (best > alpha) {
          alpha = best;
        }
      }
      if (searchStop) return -kInfinity;
    }
  }

  if (!cutoff) {
    // 9. Generate; no move is mate or stalemate.
    Move* list = nullptr;
    u8 count = 0;
    GenerateMoves(&list, &count);
    if (count == 0) {
      ++leafNodes;
      --interiorNodes;
      const int distance = ply - startPly;
      return IsSquareAttacked(kingSquare[sideToMove], !sideToMove)
                 ? static_cast<i16>(distance - kMateValue)
                 : 0;
    }

    // 10. Check extension on long budgets; a node in deep trouble limits the
    // depth of the next root search.
    if (moveTimeBudget > kLongBudgetMs && timesInCheck != 0) {
      depth = static_cast<i8>(depth + 1);
    }
    if (best < kDeepTroubleScore) maxSearchDepth = kTroubleDepthLimit;
    const i8 moveDepth = static_cast<i8>(depth - 1);

    // 11. The generated moves, best first from the heap. The side to move's
    // history counters change only at its own nodes below this one that
    // have moves left before the horizon: none when the moves lead to the
    // horizon, and none (but through a check extension) when they lead to
    // nodes whose moves do. Such a heap holds settled values, read again
    // only when the counters did change since (keyed entries would look
    // them up at every comparison). Where the moves lead to the horizon the
    // heap is built only once the first move has not cut the node off:
    // that move is the best one, known without the heap when no other is
    // as good (unbuiltFirst, its list index); one level up the first move
    // is still chosen from every entry, written before it is searched.
    const int n = count;
    const bool settled = moveDepth <= 1;
    const bool horizonMoves = moveDepth <= 0;
    const Color side = sideToMove;
    HeapEntry heap[kMaxMoveCount];
    int unbuiltFirst = -1;
    bool filled = true;
    u64 valuesRead = historyChanges[side];
    // Most of these lists are long and most of their moves quiet: while a
    // reply, promotion or capture leads, the quiet ones get no entry unless
    // the first move fails to cut the node off.
    if (settled) unbuiltFirst = StartSettledHeap(list, n, heap, horizonMoves, &filled);
    else BuildKeyedHeap(list, n, heap);
    for (int j = n - 1; j >= 0; --j) {
      if (j > 0 && unbuiltFirst < 0) {
        if (!settled) {
          SiftKeyedHeap(heap, 0, j);
        } else {
          if (historyChanges[side] != valuesRead) {
            RefreshSettledHeap(list, heap, j + 1);
            valuesRead = historyChanges[side];
          }
          SiftSettledHeap(heap, 0, j);
        }
      }
      const Move candidate = list[unbuiltFirst < 0 ? HeapIndex(heap[0]) : unbuiltFirst];
      // The next move's table slots are asked for one child's search ahead:
      // a child reads the table at once, and slots asked for only as its
      // move is made come too late.
      if (unbuiltFirst < 0 && j >= 1 && transpo == 1) TtPrefetchNextChild(list, heap, j);
      const bool alreadySearched = (refutationSearched && SameMove(candidate, refutation)) ||
                                   (tableMoveSearched && SameMove(candidate, tableMove));
      if (!alreadySearched) {
        bool improves = false;
        bool freshNode = false;
        i16 v = 0;
        if (!searched) {
          *pv = NewPathMove(candidate);
          freshNode = true;
          v = SearchChild(candidate, moveDepth, alpha, beta, &(*pv)->next);
          improves = true;
          searched = true;
        } else {
          improves = TestMove(candidate, moveDepth, alpha, beta, best, pv, &v);
        }
        if (searchStop) {
          FreeMoveList(list);
          return -kInfinity;
        }
        if (improves) {
          if (!freshNode) {
            SetPathMove(*pv, candidate);
          }
          best = v;
          bestMove = candidate;
          if (best >= beta) break;
          if (best > alpha) alpha = best;
        }
      }
      if (unbuiltFirst >= 0 && j > 0) {
        // Entries written only now hold the counters as they were when
        // the node began.
        QASSERT(filled || historyChanges[side] == valuesRead);
        TakeFirstFromBuiltHeap(list, n, heap, unbuiltFirst, filled);
        unbuiltFirst = -1;
      }
      if (j > 0) heap[0] = heap[j];
    }

    // 12. Done with the list.
    FreeMoveList(list);
  }

  // 13. History counter of a quiet best move.
  AddHistoryBonus(sideToMove, bestMove, depth);

  // 14. Store the result with the nodes counted below this node.
  const u8 flag = best <= alpha0 ? kTtFlagUpper : (best >= beta ? kTtFlagLower : kTtFlagExact);
  TtStore(depth, flag, bestMove, best, nodeCount - entry.entryNodes);

  // 15.
  return best;
}

}  // namespace

}  // namespace quintar
