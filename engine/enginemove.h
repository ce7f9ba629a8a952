// The form in which the engine writes its own move after "move ".
#pragma once

#include "board/types.h"
#include "search/settings.h"

namespace quintar {

// The text to write after "move " for the engine's move `best`, whose
// engine move text is `engineText`: with plainMoves (search/settings.h,
// quintar.ini plain_moves, on by default) the coordinate text ("g1f3",
// "e1g1", "e7e8q"), kept in a buffer of this module until the next call;
// without it that engine text itself ("  g1-f3 ", "  0-0  "). Undo and
// server lines keep the engine move text.
const char* EngineMoveText(const Move& best, const char* engineText);

}  // namespace quintar
