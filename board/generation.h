// Building blocks shared by the full and the quiescence generators, with
// the side to move fixed at compile time. Targets are found by stepping
// over the board: every cell around the 64 real squares holds the border
// code, which is neither empty nor an enemy piece, so a step off the board
// ends a line and a jump off the board finds nothing, exactly where the
// precomputed target lists end.
#pragma once

#include <bit>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/lines.h"
#include "board/movegen.h"
#include "board/position.h"

namespace quintar::generation {

// Where the building blocks put their moves: a Move* cursor writes the
// records (AddMove, AddPromotions of board/movegen.h), a MoveCount only
// counts them, for a caller that needs the number alone.
struct MoveCount {
  int n;
};
inline MoveCount AddMove(MoveCount out, u16, u16, u8, u8, u8) { return MoveCount{out.n + 1}; }
inline MoveCount AddPromotions(MoveCount out, Color, u16, u16, u8, u8) {
  return MoveCount{out.n + 4};
}

// A piece of the side opposite to S: for White's moves an even code that
// is neither empty nor the border, for Black's an odd code.
template <Color S>
constexpr bool IsEnemy(Piece p) {
  if constexpr (S == kWhite) return p != kEmpty && (p & (kWhiteBit | kBorder)) == 0;
  else return (p & kWhiteBit) != 0;
}

static_assert(diagonalDirections[0] == kUpRight && diagonalDirections[1] == kUpLeft &&
              diagonalDirections[2] == -kUpLeft && diagonalDirections[3] == -kUpRight);
static_assert(straightDirections[0] == kRankStep && straightDirections[1] == -kRankStep &&
              straightDirections[2] == 1 && straightDirections[3] == -1);

template <Color S>
constexpr int kPawnStep = PawnForward(S);
// Row (square / 16) of a side's pawns on their starting and seventh ranks.
template <Color S>
constexpr int kPawnStartRow = S == kWhite ? 3 : 8;
template <Color S>
constexpr int kPawnSeventhRow = S == kWhite ? 8 : 3;

// Quiet moves and captures along direction d, up to and including the
// first occupied square when it holds an enemy piece.
template <Color S, typename Out>
inline Out RayMoves(Square from, int d, Out out) {
  int t = from + d;
  Piece p;
  while ((p = board[t]) == kEmpty) {
    out = AddMove(out, from, static_cast<Square>(t), 0, 0, kindQuiet);
    t += d;
  }
  if (IsEnemy<S>(p)) out = AddMove(out, from, static_cast<Square>(t), p, 0, kindCapture);
  return out;
}

// The capture at the end of direction d, if the first piece met is an
// enemy's.
template <Color S, typename Out>
inline Out RayCapture(Square from, int d, Out out) {
  int t = from + d;
  while (board[t] == kEmpty) t += d;
  const Piece p = board[t];
  if (IsEnemy<S>(p)) out = AddMove(out, from, static_cast<Square>(t), p, 0, kindCapture);
  return out;
}

// Moves (or, with kCapturesOnly, captures) of a bishop, rook or queen along
// the directions its pin allows: diagonals first, then straight lines.
template <Color S, bool kCapturesOnly, typename Out>
inline Out SliderMoves(Square from, Piece piece, Out out) {
  const i16 pin = pinDirection[from];
  if (piece & kDiagonalSliders) {
    for (const i16 d : diagonalDirections) {
      if (!PinAllowsLine(pin, d)) continue;
      out = kCapturesOnly ? RayCapture<S, Out>(from, d, out) : RayMoves<S, Out>(from, d, out);
    }
  }
  if (piece & kStraightSliders) {
    for (const i16 d : straightDirections) {
      if (!PinAllowsLine(pin, d)) continue;
      out = kCapturesOnly ? RayCapture<S, Out>(from, d, out) : RayMoves<S, Out>(from, d, out);
    }
  }
  return out;
}

// Knight jumps in the order of knightOffsets; a pinned knight has none.
template <Color S, bool kCapturesOnly, typename Out>
inline Out KnightMoves(Square from, Out out) {
  if (pinDirection[from] != 0) return out;
  for (const i16 jump : knightOffsets) {
    const Square t = static_cast<Square>(from + jump);
    const Piece p = board[t];
    if (p == kEmpty) {
      if (!kCapturesOnly) out = AddMove(out, from, t, 0, 0, kindQuiet);
    } else if (IsEnemy<S>(p)) {
      out = AddMove(out, from, t, p, 0, kindCapture);
    }
  }
  return out;
}

// Captures of a pawn on `from` with pin line `pin`, `ep` the en-passant
// square of this ply: en passant (when legal), promotion captures from the
// seventh rank, ordinary captures, in capture-direction order.
template <Color S, typename Out>
inline Out PawnCaptures(Square from, i16 pin, Square ep, Out out) {
  for (const i16 d : pawnCaptureDirections[S]) {
    if (!PinAllowsLine(pin, d)) continue;
    const Square t = static_cast<Square>(from + d);
    const Piece p = board[t];
    if (t == ep) {
      if (EnPassantIsLegal(from, t)) {
        const Square victim = static_cast<Square>(t - kPawnStep<S>);
        out = AddMove(out, from, t, board[victim], 0, kindEnPassant | kindCapture);
      }
    } else if (IsEnemy<S>(p)) {
      if ((from >> 4) == kPawnSeventhRow<S>) {
        out = AddPromotions(out, S, from, t, p, kindPromotion | kindCapture);
      } else {
        out = AddMove(out, from, t, p, 0, kindCapture);
      }
    }
  }
  return out;
}

// Steps along the file when the pin allows: with kCapturesOnly only the
// promotions from the seventh rank, otherwise the single step (promoting on
// the seventh rank) and the double step from the starting rank.
template <Color S, bool kCapturesOnly, typename Out>
inline Out PawnSteps(Square from, i16 pin, Out out) {
  if (!PinAllowsLine(pin, kRankStep)) return out;
  const int row = from >> 4;
  if (kCapturesOnly && row != kPawnSeventhRow<S>) return out;
  const Square t1 = static_cast<Square>(from + kPawnStep<S>);
  if (board[t1] != kEmpty) return out;
  if (row == kPawnSeventhRow<S>) return AddPromotions(out, S, from, t1, 0, kindPromotion);
  out = AddMove(out, from, t1, 0, 0, kindQuiet);
  const Square t2 = static_cast<Square>(t1 + kPawnStep<S>);
  if (row == kPawnStartRow<S> && board[t2] == kEmpty)
    out = AddMove(out, from, t2, 0, 0, kindDoubleStep);
  return out;
}

// The moves of every piece of side S out of check, in piece-list order:
// with kCapturesOnly the captures and step promotions. The king's moves come
// from `kingMoves(square, out)`, since the full and the capture generators
// test king steps differently.
template <Color S, bool kCapturesOnly, typename Out, typename KingMoves>
inline Out PieceListMoves(Out out, KingMoves kingMoves) {
  const Square ep = epSquareHistory[ply];
  const PieceEntry* entry = pieceList[S];
  for (const PieceEntry* end = entry + pieceCount[S]; entry != end; ++entry) {
    const Square from = entry->square;
    const Piece piece = entry->piece;
    if (piece & kPawn) {
      const i16 pin = pinDirection[from];
      out = PawnSteps<S, kCapturesOnly, Out>(from, pin, out);
      out = PawnCaptures<S, Out>(from, pin, ep, out);
    } else if (piece & kKnight) {
      out = KnightMoves<S, kCapturesOnly, Out>(from, out);
    } else if (piece & kKing) {
      out = kingMoves(from, out);
    } else {
      out = SliderMoves<S, kCapturesOnly, Out>(from, piece, out);
    }
  }
  return out;
}

// Byte-parallel enemy test over board cells read as one word (ReadCells):
// the top bit of each byte is set where that cell holds a piece of the
// side opposite to S. One test then rules out several target squares at
// once, which pays because most pieces have nothing to capture.
template <Color S, typename W>
constexpr W EnemyCells(W cells) {
  constexpr W kOnes = static_cast<W>(~W{0}) / 0xFF;  // 0x01 in every byte
  if constexpr (S == kWhite) {
    // Black's pieces are the even codes with a piece bit (0x02 to 0x40).
    // (cell & 0x7E) + 0x7F has its top bit set exactly when a piece bit is,
    // and no byte carries into the next; the border (0x80) and White's
    // pieces (bit 0, moved to the top by the shift) are then struck out.
    const W pieceBits = (cells & (kOnes * 0x7E)) + kOnes * 0x7F;
    return pieceBits & ~cells & ~(cells << 7) & (kOnes * 0x80);
  } else {
    // White's pieces are the odd codes; neither empty nor border has bit 0.
    return (cells & kOnes) << 7;
  }
}

static_assert(std::endian::native == std::endian::little,
              "ReadCells puts the lower square into the lower byte");

// The cells from `square` on, as many as W has bytes, the lowest square in
// the lowest byte. Every read stays inside the board array: the frame of
// border cells is two rows deep below and above the real squares.
template <typename W>
inline W ReadCells(int square) {
  W cells;
  std::memcpy(&cells, board + square, sizeof cells);
  return cells;
}

// Whether any of the eight knight targets of `from` holds an enemy piece:
// the eight cells are gathered into one word (from-18 and from-14 in bytes
// 0 and 4, from+14 and from+18 in bytes 2 and 6, from-33 and from-31 in
// bytes 1 and 3, from+31 and from+33 in bytes 5 and 7) and tested at once.
template <Color S>
inline bool KnightMayCapture(Square from) {
  constexpr u64 kPair = 0x000000FF000000FFull;  // bytes 0 and 4
  constexpr u32 kGap2 = 0x00FF00FFu;            // bytes 0 and 2
  static_assert(knightOffsets[0] == 33 && knightOffsets[1] == 31 && knightOffsets[2] == -31 &&
                knightOffsets[3] == -33 && knightOffsets[4] == 18 && knightOffsets[5] == -14 &&
                knightOffsets[6] == 14 && knightOffsets[7] == -18);
  const u64 cells = (ReadCells<u64>(from - 18) & kPair) |
                    ((ReadCells<u64>(from + 14) & kPair) << 16) |
                    (u64{ReadCells<u32>(from - 33) & kGap2} << 8) |
                    (u64{ReadCells<u32>(from + 31) & kGap2} << 40);
  return EnemyCells<S>(cells) != 0;
}

// Whether a cell next to `king` holds an enemy piece: the three cells
// below, the two beside and the three above, read as three words.
template <Color S>
inline bool EnemyNextTo(Square king) {
  constexpr u32 kThree = 0x00808080u;  // bytes 0, 1 and 2
  constexpr u32 kSides = 0x00800080u;  // bytes 0 and 2 (the king's own cell between)
  const u32 rows = EnemyCells<S>(ReadCells<u32>(king - kRankStep - 1)) |
                   EnemyCells<S>(ReadCells<u32>(king + kRankStep - 1));
  return ((rows & kThree) | (EnemyCells<S>(ReadCells<u32>(king - 1)) & kSides)) != 0;
}

// Whether a pawn of S on `from` may have a capture or a step promotion:
// an enemy piece on one of its two capture targets, the en-passant square
// `ep` on one of them (or on the cell between), or the seventh rank.
template <Color S>
inline bool PawnMayCapture(Square from, Square ep) {
  // The two capture targets, lower one first, two cells apart.
  constexpr int kLow = S == kWhite ? kRankStep - 1 : -kRankStep - 1;
  static_assert(pawnCaptureDirections[S][0] == kLow + 2 || pawnCaptureDirections[S][1] == kLow + 2);
  static_assert(pawnCaptureDirections[S][0] == kLow || pawnCaptureDirections[S][1] == kLow);
  constexpr u32 kTargets = 0x00800080u;  // bytes 0 and 2
  return (EnemyCells<S>(ReadCells<u32>(from + kLow)) & kTargets) != 0 ||
         static_cast<unsigned>(ep - (from + kLow)) <= 2 || (from >> 4) == kPawnSeventhRow<S>;
}

// Whether the pin of the piece on `from` allows a capture along d (0 for a
// knight's jump). Asked only once a capture is found, since most pieces
// have none: with kPending the pin is looked up across the line from the
// king (PinQuery) instead of read from the analysis.
template <bool kPending>
inline bool PinAllowsCapture(Square from, Square king, int d) {
  return QueryPin(from, king, kPending).Allows(d);
}

// Captures and step promotions of every piece of side S out of check, in
// the order of PieceListMoves<S, true>; with kPending the pins are pending
// (FindChecksAfterMove) and a piece's pin is looked up only for a capture
// across its line from the king, so that the capture search needs no pass
// over the enemy sliders for the pins (most pieces have no capture, and
// few that do stand on such a line). Pawns, knights and the king first
// test all their targets at once and are passed over when none holds an
// enemy piece; `kingMoves(square, out)` gives the king's captures.
template <Color S, bool kPending, typename KingMoves>
inline Move* PieceListCaptures(Move* out, KingMoves kingMoves) {
  const Square ep = epSquareHistory[ply];
  const Square king = kingSquare[S];
  const PieceEntry* entry = pieceList[S];
  for (const PieceEntry* end = entry + pieceCount[S]; entry != end; ++entry) {
    const Square from = entry->square;
    const Piece piece = entry->piece;
    if (piece & kPawn) {
      if (!PawnMayCapture<S>(from, ep)) continue;
      if ((from >> 4) == kPawnSeventhRow<S>) {
        const Square t1 = static_cast<Square>(from + kPawnStep<S>);
        if (board[t1] == kEmpty && PinAllowsCapture<kPending>(from, king, kRankStep))
          out = AddPromotions(out, S, from, t1, 0, kindPromotion);
      }
      for (const i16 d : pawnCaptureDirections[S]) {
        const Square t = static_cast<Square>(from + d);
        const Piece p = board[t];
        if (t == ep) {
          if (PinAllowsCapture<kPending>(from, king, d) && EnPassantIsLegal(from, t)) {
            const Square victim = static_cast<Square>(t - kPawnStep<S>);
            out = AddMove(out, from, t, board[victim], 0, kindEnPassant | kindCapture);
          }
        } else if (IsEnemy<S>(p) && PinAllowsCapture<kPending>(from, king, d)) {
          if ((from >> 4) == kPawnSeventhRow<S>) {
            out = AddPromotions(out, S, from, t, p, kindPromotion | kindCapture);
          } else {
            out = AddMove(out, from, t, p, 0, kindCapture);
          }
        }
      }
    } else if (piece & kKnight) {
      if (!KnightMayCapture<S>(from)) continue;
      // A pinned knight has no capture: asked at its first one.
      for (const i16 jump : knightOffsets) {
        const Square t = static_cast<Square>(from + jump);
        const Piece p = board[t];
        if (!IsEnemy<S>(p)) continue;
        if (!PinAllowsCapture<kPending>(from, king, 0)) break;
        out = AddMove(out, from, t, p, 0, kindCapture);
      }
    } else if (piece & kKing) {
      if (EnemyNextTo<S>(from)) out = kingMoves(from, out);
    } else {
      // The directions are spelled out in the order of diagonalDirections
      // and straightDirections, so that each scan steps by a constant and
      // no loop runs over the direction tables.
      const auto captureAlong = [&](int d) {
        int t = from + d;
        while (board[t] == kEmpty) t += d;
        const Piece p = board[t];
        if (IsEnemy<S>(p) && PinAllowsCapture<kPending>(from, king, d))
          out = AddMove(out, from, static_cast<Square>(t), p, 0, kindCapture);
      };
      if (piece & kDiagonalSliders) {
        captureAlong(kUpRight);
        captureAlong(kUpLeft);
        captureAlong(-kUpLeft);
        captureAlong(-kUpRight);
      }
      if (piece & kStraightSliders) {
        captureAlong(kRankStep);
        captureAlong(-kRankStep);
        captureAlong(1);
        captureAlong(-1);
      }
    }
  }
  return out;
}

}  // namespace quintar::generation
