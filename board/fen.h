// Forsyth-Edwards notation: reading a FEN into a description of the
// position with every check its text and a game position must pass, placing
// that description on the board, and writing the board as FEN. The one FEN
// reader of the engine ("setboard"), the perft tool and the benchmark.
#pragma once

#include <string>

#include "board/types.h"

namespace quintar {

// What a FEN describes, before anything is placed.
struct FenPosition {
  // The pieces in the FEN's order (rank 8 to rank 1, files a to h), the
  // order in which they are placed and so the order of the piece lists.
  Piece piece[64];
  Square square[64];
  int count;
  Color sideToMove;
  u8 castlingRights;  // k...Right bits
  Square epSquare;    // kNoEpSquare for none
  int halfmoveClock;  // half-moves since the last capture or pawn move
  int moveNumber;     // the number of the move to be played
};

// Reads a FEN of two to six fields: the placement and the side to move,
// then castling rights, en-passant square, halfmove clock and move number,
// which default to "-", "-", 0 and 1. A seventh field, a placement that is
// not eight ranks of eight squares, more than 16 pieces of one colour,
// letters outside the notation or clocks that are no numbers are refused:
// false, with the reason in *problem when it is given.
bool ReadFen(const std::string& fen, FenPosition* position, std::string* problem);

// The first reason no game can reach the position, or "" when one can: one
// king a side, no pawn on the first or last rank, castling rights only with
// the king and rook at home, an en-passant square only on the third or
// sixth rank behind a pawn that has just made its double step, the side not
// to move not in check.
std::string UnreachableReason(const FenPosition& position);

// Places the position on the empty board that ResetPosition leaves, with
// its rights, en-passant square, side to move and clocks. The piece-square
// sums and the evaluation's set-up are the caller's.
void PlaceFenPosition(const FenPosition& position);

// The position as the first four fields of a FEN (pieces, side, castling,
// en-passant square).
std::string PositionToFen();

// The position as a whole FEN, the halfmove clock and move number included.
std::string PositionToFullFen();

}  // namespace quintar
