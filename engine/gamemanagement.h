// Edit mode, placing pieces from text, and taking moves back.
#pragma once

namespace quintar {

void EditPosition();
void PlacePieceText(const char* text);
void UndoMoves(const char* word);

// Grants each castling right whose king and rook stand on their home
// squares, with its key (used when edit mode ends).
void GrantHomeCastlingRights();

// The "a2a3" hint of a set-up position with Black to move: gives Black the
// move, with the key of a position where Black is to move, but only while
// no move has been made since the set-up; later the side to move follows
// from the moves, and changing it would leave the position corrupt.
void ApplyBlackToMoveHint();

// False when the position cannot be searched safely: a side without its
// king or with more than one, or the side not to move in check.
bool PositionIsPlayable();

}  // namespace quintar
