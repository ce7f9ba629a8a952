// Matching the opponent's input moves against the legal moves.
#pragma once

namespace quintar {

extern int newGameFlag;

// The value of this file's global at process start.
void ResetMoveInputState();

// Rewrites the word in place, makes the first legal move whose text begins
// with it, or answers "Illegal move: X" (a coordinate move) or the
// ambiguous-move error (any other word).
void ParseInputMove(char* word);

}  // namespace quintar
