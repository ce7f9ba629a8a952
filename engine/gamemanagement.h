// Edit mode, placing pieces from text, and taking moves back.
#pragma once

#include <string>

namespace quintar {

void EditPosition();
// "setboard": sets the FEN's position up, or answers "tellusererror Illegal
// position" and leaves the position as it was. True when it was set up.
bool SetBoardFromFen(const char* fen);
// Sets the FEN's position up as "setboard" does, without a line: false,
// with the reason in *problem and nothing changed, when it is refused.
bool SetUpFenPosition(const char* fen, std::string* problem);
void PlacePieceText(const char* text);
void UndoMoves(const char* word);

// Grants each castling right whose king and rook stand on their home
// squares, with its key (used when edit mode ends).
void GrantHomeCastlingRights();

// False when the position cannot be searched safely: a side without its
// king or with more than one, or the side not to move in check.
bool PositionIsPlayable();

}  // namespace quintar
