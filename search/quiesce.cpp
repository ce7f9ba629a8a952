#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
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

NodeEvaluation EvaluateNode() {
  NodeEvaluation e{false, 0};
  e.settled = EvaluateWithoutBound(startPly, &e.score);
  return e;
}

namespace {

// The stand pat from an evaluation: the table's bound applied as StandPat
// describes. The evaluation does its own work before the table is read,
// so that the slots prefetched when the move was made have arrived by then.
inline i16 BoundedStandPat(const NodeEvaluation& evaluation, i8 ttDepth, i16 ttScore, u8 ttFlag,
                           u32 ttSubtree) {
  i16 score = evaluation.score;
  const bool settled = evaluation.settled;
  if (ttDepth == kTtProbeHere) {
    TtResult entry;
    if (TtProbe(&entry)) {
      ttDepth = entry.depth;
      ttFlag = entry.flag;
      ttScore = entry.score;
      ttSubtree = entry.subtree;
    } else {
      ttDepth = kTtNoEntry;
    }
  }
  if (settled || !(ttValue == 1 && ttDepth != kTtNoEntry)) return score;
  score = PullTowardBound(score, ScoreBound{ttFlag, ttScore});
  if (Keepmethod == kKeepBigAll) {
    nodeCount += ttSubtree;
    nodeCorrection += ttSubtree;
  }
  return score;
}

}  // namespace

i16 StandPat(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree) {
  return BoundedStandPat(EvaluateNode(), ttDepth, ttScore, ttFlag, ttSubtree);
}

// Fail-soft search of captures and step promotions (every evasion in
// check) above the stand pat, with the previous best move of this node
// tried first. On return *pv holds the best line, or null after a stand pat.
i16 Quiesce(i16 alpha, i16 beta, MoveNode** pv, i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree,
            const NodeEvaluation* evaluated) {
  // 1. Stand pat from the evaluation (which also recognises mate and
  // stalemate and leaves the check and pin analysis for the generator).
  const i16 stand = BoundedStandPat(evaluated != nullptr ? *evaluated : EvaluateNode(), ttDepth,
                                    ttScore, ttFlag, ttSubtree);
  CountNodeForPoll();

  // At the end of the per-ply stacks no move is made: the node is a leaf,
  // scored by its balance when it stands in check (the sentinel is no score).
  if (ply >= kMaxSearchPly) {
    return StandPatLeaf(pv, stand == kInCheckSentinel ? StaticBalance() : stand);
  }

  // 2. Cut-off by the stand pat.
  if (stand >= beta) return StandPatLeaf(pv, stand);

  // 3. Raise alpha and generate; a quiet position returns the stand pat.
  if (stand > alpha) alpha = stand;
  Move* list = nullptr;
  u8 count = 0;
  GenerateQuiescenceMoves(&list, &count);
  if (count == 0) return StandPatLeaf(pv, stand);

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

}  // namespace quintar
