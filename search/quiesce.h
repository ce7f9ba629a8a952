#pragma once

#include "search/movelists.h"

namespace quintar {

// Captures-and-promotions search (all evasions in check) from a stand pat.
i16 Quiesce(i16 alpha, i16 beta, MoveNode** pv, i8 ttDepth, i16 ttScore, u8 ttFlag,
            u32 ttSubtree);

}  // namespace quintar
