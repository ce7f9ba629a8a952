#pragma once

#include "search/movelists.h"

namespace quintar {

// Table result handed to StandPat and Quiesce: depth -1 for none, -2 to
// probe the table first.
constexpr i8 kTtNoEntry = -1;
constexpr i8 kTtProbeHere = -2;

// The evaluation of a node before the legal-move test and any table
// bound: whether the side to move is in check, and the score
// (kInCheckSentinel in check, else the static balance).
struct NodeEvaluation {
  bool inCheck;
  i16 score;
};

// Evaluates the current position (with the check analysis the move
// generators then use); Quiesce settles mate and stalemate.
NodeEvaluation EvaluateNode();

// The stand pat of a quiescence node: probes the table when asked to
// (kTtProbeHere), evaluates the position with the table's bound when the
// table's scores are used, and credits the stored subtree to the node
// count under the BigAll policy when the bound was applied.
i16 StandPat(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree);

// Captures-and-promotions search (all evasions in check) from a stand pat.
// A caller that has already evaluated the position (EvaluateNode, with
// nothing made or taken back since) hands the result in `evaluated`, and
// the node does not evaluate it again.
i16 Quiesce(i16 alpha, i16 beta, MoveNode** pv, i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree,
            const NodeEvaluation* evaluated = nullptr);

}  // namespace quintar
