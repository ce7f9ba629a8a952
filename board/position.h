// The single process-wide position: board, piece lists, sums and the per-ply
// stacks. Only the set-up operations here, make/unmake and the game
// management commands change it.
#pragma once

#include "board/types.h"

namespace quintar {

// Capacity of the per-ply stacks. A game may hold kMaxGamePly plies; the
// remaining entries are the reserve for the deepest search path on top of it
// (the searches treat a node as a leaf before they reach the end).
constexpr int kMaxGamePly = 1000;
constexpr int kSearchReserve = 600;
constexpr int kStackSize = kMaxGamePly + kSearchReserve;
// The searches never make a move at this ply or above.
constexpr int kMaxSearchPly = kStackSize - 2;

extern Piece board[kBoardCells];
extern PieceEntry pieceList[2][16];
extern u8 pieceCount[2];
extern u8 pieceIndex[kSquareSlots];
extern Square kingSquare[2];
extern Color sideToMove;
extern u8 engineColor;
extern int forceMode;
extern u16 ply;
extern u16 recordLength;
extern Square lastToSquare;
extern i32 materialSum[2];
extern i16 pstSum[2];
// Slots of each colour's piece list that hold a piece other than a pawn,
// and those that hold a bishop, rook or queen (bit i for slot i); kept with
// the list, so that attack tests can visit only the pieces that matter.
extern u16 nonPawnSlots[2];
extern u16 sliderSlots[2];

// The two slot masks' bits for a piece code.
constexpr u16 NonPawnBit(Piece piece, int slot) {
  return (piece & (kKnight | kBishop | kRook | kQueen | kKing)) ? static_cast<u16>(1u << slot) : 0;
}
constexpr u16 SliderBit(Piece piece, int slot) {
  return (piece & (kBishop | kRook | kQueen)) ? static_cast<u16>(1u << slot) : 0;
}

extern HashKey hashHistory[kStackSize];
extern u8 castlingHistory[kStackSize];
extern Square epSquareHistory[kStackSize];
extern u16 lastIrreversibleHistory[kStackSize];
extern Move moveHistory[kStackSize];
// Read through MoveTextAt (board/makemove.h), which fills an entry in.
extern char moveTextHistory[kStackSize][8];

// The clocks of a set-up position (a FEN's halfmove clock and move
// number); 0 and 1 for the start position and edit mode.
extern u16 setUpHalfmoveClock;
extern u16 setUpMoveNumber;

// Half-moves since the last capture or pawn move, those before the set-up
// included: the count of the fifty-move rule. lastIrreversibleHistory is 0
// only while no such move was made since the set-up.
inline int HalfmoveClock() {
  const int last = lastIrreversibleHistory[ply];
  return ply - last + (last == 0 ? setUpHalfmoveClock : 0);
}

// The number of the move to be played now, counted from the set-up's.
int MoveNumber();

// First occupied square of a 0-terminated ray, or 0.
inline Square FirstOccupiedOnRay(const Square* ray) {
  for (; *ray; ++ray) {
    if (board[*ray] != kEmpty) return *ray;
  }
  return 0;
}

// The seventh rank of a side's pawns (promotion by the next step).
constexpr bool PawnOnSeventhRank(Color side, Square s) {
  return (s >> 4) == (side == kWhite ? 8 : 3);
}

// Puts every global of this file back to its value at process start (all
// cells and stacks zero, White to move, the engine playing Black).
void ResetPositionState();

// The side the engine plays and force mode, read by the move text and the
// evaluation set-up; changed only through these.
void SetEngineColor(Color color);
void SetForceMode(int on);
// The side to move alone (the key is left as it is).
void SetSideToMove(Color side);

// The engine stops playing and only records moves: it plays Black in force
// mode.
void StopPlaying();

// Empties the board (border cells 0x80), White to move, ply 0, no rights,
// zero key and sums.
void ResetPosition();

// Places the 32 pieces of the start position in the fixed list order and
// adds the four castling rights with their keys.
void SetupStartPosition();

// Set-up of a position's state, key included: a castling right (one of the
// k...Right bits; nothing when it is already held), the en-passant square
// of the current ply, and the side to move (a set-up position's key
// describes White to move; Black to move carries movedHash as if one move
// had been made). The rights and the side are complete set-up steps (the
// assertion build takes the position as its reference after them); the
// en-passant square is set between them and is checked with the side.
void AddCastlingRight(u8 right);
void SetEnPassantSquare(Square square);
void SetUpSideToMove(Color side);

// Gives the move to `side` when the other side has it, keeping the pieces:
// the position becomes the start of the game record (ply 0) without an
// en-passant square, and the key follows the side. Nothing changes when
// `side` is already to move.
void PassTheMoveTo(Color side);

// The set-up position's clocks (after ResetPosition: 0 and 1).
void SetUpClocks(int halfmoveClock, int moveNumber);

// Puts a piece on an empty real square: board, list, king square, material
// and key. The piece-square sums are left for the next recomputation.
void PlacePiece(Piece piece, Square square);

}  // namespace quintar
