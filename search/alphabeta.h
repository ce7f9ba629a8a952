#pragma once

#include "search/movelists.h"

namespace quintar {

// Fail-soft negamax search below a root move; the slot receives the line.
i16 AlphaBeta(i8 depth, i16 alpha, i16 beta, MoveNode** pv);

}  // namespace quintar
