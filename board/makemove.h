// Making and unmaking moves on the global position, with incremental
// material, piece-square sums, rights, en-passant square and key, and the
// seven-character move text.
#pragma once

#include "board/types.h"

namespace quintar {

// Letter written for a piece in move texts; every real piece writes a blank.
extern char pieceLetter[256];
// Separator of the last capture text written: 'x' for the engine's own
// moves outside force mode, '-' otherwise.
extern char captureChar;

// Empty letters and the '-' separator, as at process start.
void ResetMoveTextState();

// Fills pieceLetter: '#' everywhere, ' ' for the twelve real piece codes.
void FillPieceLetters();

// Applies a legal move of sideToMove, pushes a ply, records the move and its
// text (reusing an identical record at that ply) and returns the new key.
HashKey MakeMove(const Move& move);

// Takes back moveHistory[ply - 1]. Must not be called at ply 0.
void UnmakeMove();
// The same inside a search (or a perft count), where the evaluation tables
// stay as they were when the move was made: the material and piece-square
// sums are restored from before the move rather than undone step by step.
void UnmakeSearchMove();

// Writes the 7-character text (plus NUL) of a move of sideToMove in the
// current position into text[8]; sets captureChar as a side effect.
void FormatMoveText(const Move& move, char* text);

// What the text of a move depends on besides the move itself: the side
// making it, the engine's side, force mode and the mover's letter, as they
// stand before the move is made.
struct MoveTextContext {
  Color side;
  u8 engine;
  bool force;
  char letter;
};
// The context of a move of sideToMove in the current position.
MoveTextContext CurrentTextContext(const Move& move);
// The text FormatMoveText writes for the move in that context (captureChar
// is left as it is).
void WriteMoveText(const Move& move, const MoveTextContext& context, char* text);

// The text of the move recorded at ply p (p < ply), as FormatMoveText wrote
// it when the move was made: moveTextHistory[p], filled in on first read.
const char* MoveTextAt(int p);

}  // namespace quintar
