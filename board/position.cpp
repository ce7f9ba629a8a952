#include "board/position.h"

#include <cstring>
#include <initializer_list>

#include "board/hashkeys.h"
#include "board/material.h"
#include "board/validate.h"

namespace quintar {

Piece board[kBoardCells];
PieceEntry pieceList[2][16];
u8 pieceCount[2];
u8 pieceIndex[kSquareSlots];
Square kingSquare[2];
Color sideToMove = kWhite;
u8 engineColor = kBlack;
int forceMode = 0;
u16 ply = 0;
u16 recordLength = 0;
Square lastToSquare = 0;
i32 materialSum[2];
i16 pstSum[2];
u16 nonPawnSlots[2];
u16 sliderSlots[2];

HashKey hashHistory[kStackSize];
u8 castlingHistory[kStackSize];
Square epSquareHistory[kStackSize];
u16 lastIrreversibleHistory[kStackSize];
Move moveHistory[kStackSize];
char moveTextHistory[kStackSize][8];
u16 setUpHalfmoveClock = 0;
u16 setUpMoveNumber = 1;

void ResetPositionState() {
  std::memset(board, 0, sizeof board);
  std::memset(pieceList, 0, sizeof pieceList);
  std::memset(pieceCount, 0, sizeof pieceCount);
  std::memset(pieceIndex, 0, sizeof pieceIndex);
  std::memset(kingSquare, 0, sizeof kingSquare);
  sideToMove = kWhite;
  engineColor = kBlack;
  forceMode = 0;
  ply = 0;
  recordLength = 0;
  lastToSquare = 0;
  std::memset(materialSum, 0, sizeof materialSum);
  std::memset(pstSum, 0, sizeof pstSum);
  std::memset(hashHistory, 0, sizeof hashHistory);
  std::memset(castlingHistory, 0, sizeof castlingHistory);
  std::memset(epSquareHistory, 0, sizeof epSquareHistory);
  std::memset(lastIrreversibleHistory, 0, sizeof lastIrreversibleHistory);
  std::memset(static_cast<void*>(moveHistory), 0, sizeof moveHistory);
  std::memset(moveTextHistory, 0, sizeof moveTextHistory);
  setUpHalfmoveClock = 0;
  setUpMoveNumber = 1;
}

void SetEngineColor(Color color) { engineColor = color; }

void SetSideToMove(Color side) { sideToMove = side; }

void SetForceMode(int on) { forceMode = on; }

void StopPlaying() {
  engineColor = kBlack;
  forceMode = 1;
}

namespace {

void XorInto(HashKey* key, const HashKey& k) {
  key->low ^= k.low;
  key->high ^= k.high;
}

}  // namespace

// Empties the position: all cells border, the 64 real squares empty, White
// to move at ply 0 without rights, zero key; sums recomputed (both 0).
void ResetPosition() {
  for (Piece& cell : board) cell = kBorder;
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) board[MakeSquare(file, rank)] = kEmpty;
  }
  sideToMove = kWhite;
  pieceCount[kBlack] = pieceCount[kWhite] = 0;
  nonPawnSlots[kBlack] = nonPawnSlots[kWhite] = 0;
  sliderSlots[kBlack] = sliderSlots[kWhite] = 0;
  for (int s = 33; s <= 152; ++s) pieceIndex[s] = 0;
  kingSquare[kBlack] = kingSquare[kWhite] = 0;
  recordLength = 0;
  ply = 0;
  epSquareHistory[0] = kNoEpSquare;
  castlingHistory[0] = 0;
  materialSum[kBlack] = materialSum[kWhite] = 0;
  hashHistory[0] = HashKey{0, 0};
  lastIrreversibleHistory[0] = 0;
  setUpHalfmoveClock = 0;
  setUpMoveNumber = 1;
  RecomputePstSums();
  lastToSquare = 0;
  QASSERT_POSITION_ADOPTED();
}

// Adds one piece to the board and its colour's list (at the end), with its
// material and key; the piece-square sums are left for the next
// recomputation.
void PlacePiece(Piece piece, Square square) {
  board[square] = piece;
  const Color c = piece & kWhiteBit;
  const u8 slot = pieceCount[c];
  pieceIndex[square] = slot;
  pieceList[c][slot] = PieceEntry{square, piece};
  pieceCount[c] = static_cast<u8>(slot + 1);
  nonPawnSlots[c] |= NonPawnBit(piece, slot);
  sliderSlots[c] |= SliderBit(piece, slot);
  if (piece & kKing) kingSquare[c] = square;
  materialSum[c] += pieceValue[piece];
  XorInto(&hashHistory[ply], GetHashTable(piece, c)[square]);
  QASSERT_POSITION_ADOPTED();
}

// The start position, placed in the order that fixes both piece lists:
// N, N, B, B, R, R, Q, K, then the pawns a to h, White first.
void SetupStartPosition() {
  for (Color c : {kWhite, kBlack}) {
    const int back = c == kWhite ? 1 : 8;
    const int pawns = c == kWhite ? 2 : 7;
    const Piece w = c == kWhite ? kWhiteBit : 0;
    PlacePiece(w | kKnight, MakeSquare(2, back));
    PlacePiece(w | kKnight, MakeSquare(7, back));
    PlacePiece(w | kBishop, MakeSquare(3, back));
    PlacePiece(w | kBishop, MakeSquare(6, back));
    PlacePiece(w | kRook, MakeSquare(1, back));
    PlacePiece(w | kRook, MakeSquare(8, back));
    PlacePiece(w | kQueen, MakeSquare(4, back));
    PlacePiece(w | kKing, MakeSquare(5, back));
    for (int file = 1; file <= 8; ++file) PlacePiece(w | kPawn, MakeSquare(file, pawns));
  }
  for (u8 right : {kWhiteShortRight, kWhiteLongRight, kBlackShortRight, kBlackLongRight}) {
    AddCastlingRight(right);
  }
}

void AddCastlingRight(u8 right) {
  if (castlingHistory[ply] & right) return;
  castlingHistory[ply] = static_cast<u8>(castlingHistory[ply] | right);
  const Color c = (right & (kWhiteShortRight | kWhiteLongRight)) ? kWhite : kBlack;
  const int side = (right & (kWhiteShortRight | kBlackShortRight)) ? 0 : 1;
  XorInto(&hashHistory[ply], castlingHashTable[c][side]);
  QASSERT_POSITION_ADOPTED();
}

void SetEnPassantSquare(Square square) {
  epSquareHistory[ply] = square;
  XorInto(&hashHistory[ply], enPassantHashTable[FileOf(square)]);
  QASSERT_POSITION_ADOPTED();
}

void SetUpSideToMove(Color side) {
  sideToMove = side;
  if (side == kBlack) XorInto(&hashHistory[ply], movedHash);
  QASSERT_POSITION_ADOPTED();
}

// The side named to move ("white", "black") takes the move when the other
// side has it. The pieces stay; the game record begins again here, since a
// move taken back could not be given back to the side that made it; an
// en-passant square goes, as only the side that was to move could use it;
// the key follows the side.
void PassTheMoveTo(Color side) {
  if (side == sideToMove) return;
  if (ply != 0) {
    const int clock = HalfmoveClock();
    const int number = MoveNumber();
    SetUpClocks(clock, number);
    hashHistory[0] = hashHistory[ply];
    castlingHistory[0] = castlingHistory[ply];
    epSquareHistory[0] = epSquareHistory[ply];
    lastIrreversibleHistory[0] = 0;
    ply = 0;
    recordLength = 0;
    lastToSquare = 0;
  }
  if (epSquareHistory[0] != kNoEpSquare) {
    XorInto(&hashHistory[0], enPassantHashTable[FileOf(epSquareHistory[0])]);
    epSquareHistory[0] = kNoEpSquare;
  }
  XorInto(&hashHistory[0], movedHash);
  sideToMove = side;
  QASSERT_POSITION_ADOPTED();
}

void SetUpClocks(int halfmoveClock, int moveNumber) {
  setUpHalfmoveClock = static_cast<u16>(halfmoveClock);
  setUpMoveNumber = static_cast<u16>(moveNumber);
}

int MoveNumber() {
  const Color firstToMove = ply % 2 == 0 ? sideToMove : !sideToMove;
  return setUpMoveNumber + (ply + (firstToMove == kBlack ? 1 : 0)) / 2;
}

}  // namespace quintar
