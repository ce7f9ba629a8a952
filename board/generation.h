// Building blocks shared by the full and the quiescence generators, with
// the side to move fixed at compile time. Targets are found by stepping
// over the board: every cell around the 64 real squares holds the border
// code, which is neither empty nor an enemy piece, so a step off the board
// ends a line and a jump off the board finds nothing, exactly where the
// precomputed target lists end.
#pragma once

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

// Captures and step promotions of every piece of side S out of check
// while the pins are pending (FindChecksAfterMove), in the order of
// PieceListMoves<S, true>: a piece's pin is looked up only for a capture
// across its line from the king (PinQuery), so that the capture search
// needs no pass over the enemy sliders for the pins (most pieces have no
// capture, and few that do stand on such a line).
template <Color S, typename KingMoves>
inline Move* PieceListCapturesPendingPins(Move* out, KingMoves kingMoves) {
  const Square ep = epSquareHistory[ply];
  const Square king = kingSquare[S];
  const PieceEntry* entry = pieceList[S];
  for (const PieceEntry* end = entry + pieceCount[S]; entry != end; ++entry) {
    const Square from = entry->square;
    const Piece piece = entry->piece;
    if (piece & kKing) {
      out = kingMoves(from, out);
      continue;
    }
    PinQuery pin = QueryPin(from, king, true);
    if (piece & kPawn) {
      if ((from >> 4) == kPawnSeventhRow<S>) {
        const Square t1 = static_cast<Square>(from + kPawnStep<S>);
        if (board[t1] == kEmpty && pin.Allows(kRankStep))
          out = AddPromotions(out, S, from, t1, 0, kindPromotion);
      }
      for (const i16 d : pawnCaptureDirections[S]) {
        const Square t = static_cast<Square>(from + d);
        const Piece p = board[t];
        if (t == ep) {
          if (pin.Allows(d) && EnPassantIsLegal(from, t)) {
            const Square victim = static_cast<Square>(t - kPawnStep<S>);
            out = AddMove(out, from, t, board[victim], 0, kindEnPassant | kindCapture);
          }
        } else if (IsEnemy<S>(p) && pin.Allows(d)) {
          if ((from >> 4) == kPawnSeventhRow<S>) {
            out = AddPromotions(out, S, from, t, p, kindPromotion | kindCapture);
          } else {
            out = AddMove(out, from, t, p, 0, kindCapture);
          }
        }
      }
    } else if (piece & kKnight) {
      // A pinned knight has no capture: asked at its first one.
      for (const i16 jump : knightOffsets) {
        const Square t = static_cast<Square>(from + jump);
        const Piece p = board[t];
        if (!IsEnemy<S>(p)) continue;
        if (!pin.Allows(0)) break;
        out = AddMove(out, from, t, p, 0, kindCapture);
      }
    } else {
      // The directions are spelled out in the order of diagonalDirections
      // and straightDirections, so that each scan steps by a constant and
      // no loop runs over the direction tables.
      const auto captureAlong = [&](int d) {
        int t = from + d;
        while (board[t] == kEmpty) t += d;
        const Piece p = board[t];
        if (IsEnemy<S>(p) && pin.Allows(d))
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
