// UCI's "position" command: the game from the start position or a FEN,
// with the moves played since.
#pragma once

namespace quintar {

// "position startpos [moves M1 M2 ...]" or "position fen FEN [moves ...]".
// When the game on the board began the same way and its moves are the
// first of those given, only the new moves are played (the table and the
// game record stay); otherwise the position is set up afresh and every
// move played. A FEN that is refused leaves the position as it was; a move
// that is not legal, and every move after it, is refused with an
// "info string" line, and the position stays as it was before that move.
void CommandPosition(const char* line);

// The board holds the start position of a new game ("ucinewgame").
void StartUciGame();
// The same when no game has been set up yet.
void StartUciGameIfNone();

// No game on the board, as at process start.
void ResetUciPositionState();

}  // namespace quintar
