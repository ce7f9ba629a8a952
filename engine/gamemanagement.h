// Edit mode, placing pieces from text, and taking moves back.
#pragma once

namespace quintar {

void EditPosition();
void PlacePieceText(const char* text);
void UndoMoves(const char* word);

// Grants each castling right whose king and rook stand on their home
// squares, with its key (used when edit mode ends).
void GrantHomeCastlingRights();

// False when the position cannot be searched safely: a side without its
// king or with more than one, or the side not to move in check.
bool PositionIsPlayable();

}  // namespace quintar
