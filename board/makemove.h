// Making and unmaking moves on the global position, with incremental
// material, piece-square sums, rights, en-passant square and key, and the
// seven-character move text.
#pragma once

#include "board/hashkeys.h"
#include "board/material.h"
#include "board/position.h"
#include "board/types.h"
#include "board/validate.h"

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

// The key MakeMove would return for a legal move of sideToMove, worked out
// without making the move, so that a search can prefetch a child's table
// slots long before it makes the move.
HashKey KeyAfterMove(const Move& move);

// The working piece-square table and the key table of each piece code (its
// colour bit chooses the side); null for a code without a type bit.
struct CodeTables {
  const i16* pst[256];
  const HashKey* keys[256];
};
extern const CodeTables kCodeTables;

// Takes back moveHistory[ply - 1]. Must not be called at ply 0.
void UnmakeMove();
// The same inside a search (or a perft count), where the evaluation tables
// stay as they were when the move was made: the material and piece-square
// sums are restored from before the move rather than undone step by step.
// Defined below so that every caller has it inline: its short way is a few
// dozen instructions, and a call would add a quarter to them.
inline void UnmakeSearchMove();

// What MakeMove saves at each ply for UnmakeSearchMove to put back: the
// piece-square sums and lastToSquare as they were before the move made at
// that ply (the material sums are undone by the captured piece's value,
// which costs less than saving and restoring them at every move). Written
// only by MakeMove; eight bytes, so that an entry is found by a shift.
struct alignas(8) SavedBeforeMove {
  i16 pst[2];
  Square lastTo;
};
extern SavedBeforeMove savedBeforeMove[kStackSize];

// The moves whose make and unmake need more than the short way: castling
// (the rook), en passant (the pawn behind) and promotion.
constexpr u8 kSpecialKinds = kindCastleShort | kindCastleLong | kindEnPassant | kindPromotion;

// The castling rights a move can take away: those of a rook corner it
// leaves or reaches, and both of the side's for a king (by piece code; a
// legal move's piece has the mover's colour). The rights a move loses are
// the rights held and'ed with the three entries: one test finds that a
// move loses none, instead of a test of the king bit and of four corners
// at each end.
struct RightsTouch {
  u8 bySquare[kSquareSlots];
  u8 byPiece[256];
};
extern const RightsTouch kRightsTouch;

// The rights that the move of `piece` from `from` to `to` takes away from
// `rights`.
[[gnu::always_inline]] inline u8 RightsLost(u8 rights, Piece piece, Square from, Square to) {
  return static_cast<u8>(rights & (kRightsTouch.bySquare[from] | kRightsTouch.bySquare[to] |
                                   kRightsTouch.byPiece[piece]));
}

// The bucket's half of the key after an ordinary move or capture, for a
// prefetch: what a lost castling right or a special move would change is
// left out, which saves the tests for them (a dozen instructions while
// castling rights stand, at every move the search's heap gives). Such a
// move gets another bucket than it reads, which costs only a wait.
[[gnu::always_inline]] inline u32 LikelyLowKeyAfterMove(const Move& move) {
  const Square from = move.from;
  const Square to = move.to;
  const HashKey* own = kCodeTables.keys[board[from]];
  const HashKey* victim = kCodeTables.keys[board[to]];
  if (own == nullptr) return hashHistory[ply].low;  // no piece to move: any bucket will do
  u32 k = hashHistory[ply].low ^ movedHash.low ^ own[from].low ^ own[to].low;
  if (victim != nullptr) k ^= victim[to].low;
  const Square epBefore = epSquareHistory[ply];
  if (epBefore != kNoEpSquare) k ^= enPassantHashTable[FileOf(epBefore)].low;
  return k;
}

// The low half of KeyAfterMove exactly, the part a table index is taken
// from: the prediction above where it holds (an ordinary move or capture
// that takes no castling right away), the whole way for the rest.
inline u32 LowKeyAfterMove(const Move& move) {
  const Piece piece = board[move.from];
  const bool capture = (move.kind & kindCapture) != 0;
  if ((move.kind & (kSpecialKinds | kindDoubleStep)) ||
      RightsLost(castlingHistory[ply], piece, move.from, move.to) != 0 ||
      kCodeTables.keys[piece] == nullptr ||
      (capture && kCodeTables.keys[board[move.to]] == nullptr)) [[unlikely]]
    return KeyAfterMove(move).low;
  return LikelyLowKeyAfterMove(move);
}

// UnmakeSearchMove's long way: every step, for the special kinds.
void TakeBackAnySearchMove();

// Writes the 7-character text (plus NUL) of a move of sideToMove in the
// current position into text[8]; sets captureChar as a side effect.
void FormatMoveText(const Move& move, char* text);

// What the text of a move depends on besides the move itself: the side
// making it, the engine's side, force mode and the moving piece, as they
// stand before the move is made. The piece is kept as its code and its
// letter looked up when the text is written (the letters change only
// together with an empty position, never while a text waits), which
// keeps the cost of taking a context to four plain loads.
struct MoveTextContext {
  Color side;
  u8 engine;
  bool force;
  Piece mover;
};
// The context of a move of sideToMove in the current position.
MoveTextContext CurrentTextContext(const Move& move);
// The text FormatMoveText writes for the move in that context (captureChar
// is left as it is).
void WriteMoveText(const Move& move, const MoveTextContext& context, char* text);

// The text of the move recorded at ply p (p < ply), as FormatMoveText wrote
// it when the move was made: moveTextHistory[p], filled in on first read.
const char* MoveTextAt(int p);

// The short way takes back an ordinary move or capture: the piece goes
// back, a captured piece returns at the end of its list with its value,
// and the piece-square sums and the last destination come from what
// MakeMove saved (a load instead of a test and a look-up in the record).
[[gnu::always_inline]] inline void UnmakeSearchMove() {
  const u16 n = static_cast<u16>(ply - 1);
  const Move& move = moveHistory[n];
  const u8 kind = move.kind;
  if (kind & kSpecialKinds) [[unlikely]] {
    TakeBackAnySearchMove();
    return;
  }
  const Square from = move.from;
  const Square to = move.to;
  const Color m = static_cast<Color>(sideToMove ^ 1);
  const SavedBeforeMove& saved = savedBeforeMove[n];

  ply = n;
  lastToSquare = saved.lastTo;
  sideToMove = m;

  const u8 slot = pieceIndex[to];
  const Piece piece = board[to];
  pieceList[m][slot].square = from;
  pieceIndex[from] = slot;
  board[from] = piece;
  pieceIndex[to] = 0;
  if (kind & kindCapture) {
    const Color o = static_cast<Color>(m ^ 1);
    const Piece captured = move.captured;
    board[to] = captured;
    const u8 last = pieceCount[o]++;
    pieceIndex[to] = last;
    pieceList[o][last] = PieceEntry{to, captured};
    nonPawnSlots[o] |= NonPawnBit(captured, last);
    sliderSlots[o] |= SliderBit(captured, last);
    materialSum[o] += pieceValue[captured];
  } else {
    board[to] = kEmpty;
  }
  if (piece & kKing) kingSquare[m] = from;

  pstSum[0] = saved.pst[0];
  pstSum[1] = saved.pst[1];
  QASSERT_POSITION_AFTER_UNMAKE();
}

}  // namespace quintar
