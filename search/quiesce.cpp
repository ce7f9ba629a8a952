#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "board/quiescegen.h"
#include "eval/evaluate.h"
#include "search/childprefetch.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

namespace {

// A node that returns its stand pat keeps no line.
inline i16 StandPatLeaf(MoveNode** pv, i16 stand) {
  ++leafNodes;
  ++nodeCount;
  FreePath(*pv);
  *pv = nullptr;
  return stand;
}

}  // namespace

// The check analysis and the score before the legal-move test, which the
// quiescence node runs only where its own moves cannot answer it.
NodeEvaluation EvaluateNode() {
  const i16 score = EvaluateBeforeMoveTest(startPly);
  return NodeEvaluation{timesInCheck > 0, score};
}

namespace {

// The table result for this node: probed here when asked (kTtProbeHere),
// after the evaluation's own work, so that the slots prefetched when the
// move was made have arrived by then.
struct TableBound {
  i8 depth;
  i16 score;
  u8 flag;
  u32 subtree;
};

inline TableBound ProbeIfAsked(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree) {
  if (ttDepth == kTtProbeHere) {
    TtResult entry;
    if (TtProbe(&entry)) return TableBound{entry.depth, entry.score, entry.flag, entry.subtree};
    return TableBound{kTtNoEntry, ttScore, ttFlag, ttSubtree};
  }
  return TableBound{ttDepth, ttScore, ttFlag, ttSubtree};
}

// Whether the table's bound applies to a score that is not settled (mate,
// stalemate, in check).
inline bool BoundApplies(const TableBound& table) {
  return ttValue == 1 && table.depth != kTtNoEntry;
}

// The stored subtree credited to the node count under the BigAll policy.
inline void CreditSubtree(const TableBound& table) {
  if (Keepmethod == kKeepBigAll) {
    nodeCount += table.subtree;
    nodeCorrection += table.subtree;
  }
}

}  // namespace

i16 StandPat(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree) {
  i16 score = 0;
  const bool settled = EvaluateWithoutBound(startPly, &score);
  const TableBound table = ProbeIfAsked(ttDepth, ttScore, ttFlag, ttSubtree);
  if (settled || !BoundApplies(table)) return score;
  CreditSubtree(table);
  return PullTowardBound(score, ScoreBound{table.flag, table.score});
}

namespace {

// Steps 4 to 7 of Quiesce, for a node with moves: out of line, because most
// quiescence nodes end at their stand pat or have no move to search, and
// their entry and exit are cheaper without the heap and the move loop's
// registers.
[[gnu::noinline]] i16 SearchQuiescenceMoves(i16 alpha, i16 beta, MoveNode** pv, i16 stand,
                                            Move* list, u8 count) {
  // 4. Interior quiescence node.
  ++interiorNodes;
  ++quiesNodes;
  ++nodeCount;
  i16 best = stand;
  bool refutationSearched = false;
  Move refutation{};

  // 5. The move this node chose before, searched first.
  if (ref == 1 && *pv != nullptr) {
    MoveNode* first = *pv;
    refutation = first->move;
    TtPrefetch(MakeMove(refutation));
    const i16 v = static_cast<i16>(-Quiesce(static_cast<i16>(-beta), static_cast<i16>(-alpha),
                                            &first->next, kTtProbeHere, 0, 0, 0));
    UnmakeSearchMove();
    refutationSearched = true;
    if (v > stand) {
      best = v;
      if (v >= beta) {
        FreeMoveList(list);
        return v;
      }
      if (v > alpha) alpha = v;
    } else {
      FreePath(*pv);
      *pv = nullptr;
    }
  } else {
    FreePath(*pv);
    *pv = nullptr;
  }

  // 6. The other moves, best first from the heap. Nothing below changes a
  // history counter, so the heap holds settled values. The heap is built
  // only once the first move has not cut the node off: that move is the
  // best one, known without the heap when no other is as good.
  const int n = count;
  HeapEntry heap[kMaxMoveCount];
  bool filled = true;
  int unbuiltFirst = StartSettledHeap(list, n, heap, false, &filled);
  for (int j = n - 1; j >= 0; --j) {
    if (unbuiltFirst < 0 && j > 0) SiftSettledHeap(heap, 0, j);
    const Move candidate = list[unbuiltFirst < 0 ? HeapIndex(heap[0]) : unbuiltFirst];
    // The next move's table slots, asked for a child's search ahead (as in
    // the full-width search's move loop).
    if (unbuiltFirst < 0 && j >= 1) TtPrefetchNextChild(list, heap, j);
    if (!(refutationSearched && SameMove(candidate, refutation))) {
      MoveNode* line = nullptr;
      TtPrefetch(MakeMove(candidate));
      const i16 v = static_cast<i16>(-Quiesce(static_cast<i16>(-beta), static_cast<i16>(-alpha),
                                              &line, kTtProbeHere, 0, 0, 0));
      UnmakeSearchMove();
      if (v > best) {
        FreePath(*pv);
        MoveNode* node = NewPathMove(candidate);
        node->next = line;
        *pv = node;
        best = v;
        if (best >= beta) break;
        if (best > alpha) alpha = best;
      } else {
        FreePath(line);
      }
    }
    if (unbuiltFirst >= 0) {
      TakeFirstFromBuiltHeap(list, n, heap, unbuiltFirst, filled);
      unbuiltFirst = -1;
    }
    if (j > 0) heap[0] = heap[j];
  }

  // 7. Done with the list.
  FreeMoveList(list);
  return best;
}

}  // namespace

// Fail-soft search of captures and step promotions (every evasion in
// check) above the stand pat, with the previous best move of this node
// tried first. On return *pv holds the best line, or null after a stand pat.
//
// The stand pat is StandPat's, but the legal-move test that recognises
// mate and stalemate is put off: a node that generates a move has one, so
// only a node that cuts off by its stand pat, or generates nothing, runs
// the test. That spares it at every interior node, in check as well.
i16 Quiesce(i16 alpha, i16 beta, MoveNode** pv, i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree,
            const NodeEvaluation* evaluated) {
  // 1. Stand pat from the evaluation (which leaves the check and pin
  // analysis for the generator), narrowed by the table's bound out of
  // check; `settled` once mate and stalemate are ruled out or scored.
  // A node that evaluates here asks for the slots of the child it searches
  // first meanwhile; a horizon node's evaluation and that request were
  // made by the full-width search.
  NodeEvaluation evaluation;
  if (evaluated != nullptr) {
    evaluation = *evaluated;
  } else {
    TtPrefetchRefutationChild(*pv);
    evaluation = EvaluateNode();
  }
  const TableBound table = ProbeIfAsked(ttDepth, ttScore, ttFlag, ttSubtree);
  i16 stand = evaluation.score;
  bool settled = false;
  if (!evaluation.inCheck && BoundApplies(table)) {
    stand = PullTowardBound(stand, ScoreBound{table.flag, table.score});
    // The credit goes only to a node with a move, and before the poll
    // below reads the node count: decided here (never under the default
    // policy).
    if (Keepmethod == kKeepBigAll) {
      settled = true;
      if (!ScoreWithoutMove(startPly, &stand)) CreditSubtree(table);
    }
  }
  // A stopped search unwinds at once: with unusual material values a
  // capture sequence can run to millions of nodes, and the stop (the clock,
  // a node budget, the user) must not wait for it. The score is discarded
  // above, where the full-width search sees the flag after every child;
  // the node's line stays where it is, for its owner to free.
  if (CountNodeAndSeeStop()) [[unlikely]]
    return stand;

  // At the end of the per-ply stacks no move is made: the node is a leaf,
  // scored by its balance when it stands in check (the sentinel is no score).
  if (ply >= kMaxSearchPly) {
    if (!settled) ScoreWithoutMove(startPly, &stand);
    return StandPatLeaf(pv, stand == kInCheckSentinel ? StaticBalance() : stand);
  }

  // 2. Cut-off by the stand pat, which must be the settled score. A mate
  // or stalemate score below beta goes on to the (empty) generation.
  if (stand >= beta) {
    if (settled || !ScoreWithoutMove(startPly, &stand) || stand >= beta) {
      return StandPatLeaf(pv, stand);
    }
    settled = true;
  }

  // 3. Raise alpha and generate; a quiet position returns the stand pat.
  // With no move written and the score not settled, the legal-move test
  // decides; a mate or stalemate score at or above beta would have cut
  // off before any generation, so its block goes back uncounted.
  if (stand > alpha) alpha = stand;
  Move* const block = OpenMoveList();
  const int written = WriteQuiescenceMoves(block);
  Move* list = nullptr;
  if (written == 0 && !settled && ScoreWithoutMove(startPly, &stand) && stand >= beta) {
    CloseMoveList(block, 0, &list);
    return StandPatLeaf(pv, stand);
  }
  const u8 count = FinishMoveList(block, written, &list);
  if (count == 0) return StandPatLeaf(pv, stand);

  return SearchQuiescenceMoves(alpha, beta, pv, stand, list, count);
}

}  // namespace quintar
