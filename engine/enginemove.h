// The form in which the engine writes its own move after "move ".
#pragma once

#include "board/types.h"

namespace quintar {

// quintar.ini's plain_moves: 0 writes the engine's move text as xboard
// reads it ("  g1-f3 ", "  0-0  "), 1 writes plain coordinates ("g1f3",
// "e1g1", "e7e8q") for GUIs that read only those.
extern int plainMoves;

// Puts plainMoves back to its start-of-process value.
void ResetEngineMoveState();

// The text to write after "move " for the engine's move `best`, whose
// engine move text is `engineText`: that text itself, or with plainMoves
// set the coordinate text, kept in a buffer of this module until the next
// call. Undo, thinking and server lines keep the engine move text.
const char* EngineMoveText(const Move& best, const char* engineText);

}  // namespace quintar
