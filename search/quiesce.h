#pragma once

#include "search/movelists.h"

namespace quintar {

// Table result handed to StandPat and Quiesce: depth -1 for none, -2 to
// probe the table first.
constexpr i8 kTtNoEntry = -1;
constexpr i8 kTtProbeHere = -2;

// The stand pat of a quiescence node: probes the table when asked to
// (kTtProbeHere), evaluates the position with the table's bound when the
// table's scores are used, and credits the stored subtree to the node
// count under the BigAll policy when the bound was applied.
i16 StandPat(i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree);

// Captures-and-promotions search (all evasions in check) from a stand pat.
i16 Quiesce(i16 alpha, i16 beta, MoveNode** pv, i8 ttDepth, i16 ttScore, u8 ttFlag, u32 ttSubtree);

}  // namespace quintar
