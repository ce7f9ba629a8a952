#include "board/evasions.h"

#include "board/geometry.h"
#include "board/movegen.h"
#include "board/moverules.h"
#include "board/position.h"

namespace quintar {

namespace {

// Moves of the side's knights and sliders onto `target` that their pins
// allow, in the order of PiecesOnto.
Move* PieceMovesOnto(Square target, i16 skip, u8 captured, u8 kind, Move* out) {
  Square from[16];
  const int count = PiecesOnto(target, skip, from);
  for (int i = 0; i < count; ++i) out = AddMove(out, from[i], target, captured, 0, kind);
  return out;
}

}  // namespace

// Pawn captures of the checker (promotions expanded), then en passant when
// the checker is the pawn that has just double-stepped (right neighbour
// first).
Move* GeneratePawnCheckerCaptures(const Checker& checker, Move* out) {
  const Color s = sideToMove;
  const Color o = !s;
  const Square c = checker.square;
  const i16 b = checker.direction;
  const Piece pawn = static_cast<Piece>(s | kPawn);
  for (int i = 0; i < 2; ++i) {
    const i16 d = pawnCaptureDirections[o][i];
    const Square e = pawnCaptureTargets[o][c][i];
    if (d == -b || e == 0 || board[e] != pawn || !PinAllowsLine(pinDirection[e], d)) continue;
    if (PawnOnSeventhRank(s, e)) {
      out = AddPromotions(out, s, e, c, board[c], kindPromotion | kindCapture);
    } else {
      out = AddMove(out, e, c, board[c], 0, kindCapture);
    }
  }
  const Square t = static_cast<Square>(c + PawnForward(s));
  if (epSquareHistory[ply] != t) return out;
  for (int side = 0; side < 2; ++side) {
    const Square e = side == 0 ? static_cast<Square>(c + 1) : static_cast<Square>(c - 1);
    if (board[e] != pawn) continue;
    // The line from e to t: White's right neighbour captures along 15.
    const int line = (side == 0) == (s == kWhite) ? kUpLeft : kUpRight;
    const i16 pin = pinDirection[e];
    if (pin == 0 || pin == line || pin == -line) {
      out = AddMove(out, e, t, board[c], 0, kindEnPassant | kindCapture);
    }
  }
  return out;
}

// Captures of the single checker by pawns, knights, then sliders.
Move* GenerateCheckerCaptures(const Checker& checker, Move* out) {
  out = GeneratePawnCheckerCaptures(checker, out);
  return PieceMovesOnto(checker.square, checker.direction, board[checker.square], kindCapture, out);
}

// Blocks on each square between the king and a distant sliding checker,
// nearest the king first: pawn steps, knights, diagonal and straight
// sliders.
Move* GenerateInterpositions(const Checker& checker, Move* out) {
  const Color s = sideToMove;
  const Piece pawn = static_cast<Piece>(s | kPawn);
  const i16 b = checker.direction;
  for (int e = kingSquare[s] + b; e != checker.square; e += b) {
    const Square target = static_cast<Square>(e);
    bool doubleStep = false;
    const Square f = PawnStepOrigin(s, target, &doubleStep);
    if (board[f] == pawn) {
      const i16 pin = pinDirection[f];
      if (PinAllowsLine(pin, kRankStep)) {
        if (PawnOnSeventhRank(s, f)) {
          out = AddPromotions(out, s, f, target, 0, kindPromotion);
        } else {
          out = AddMove(out, f, target, 0, 0, doubleStep ? kindDoubleStep : kindQuiet);
        }
      }
    }
    out = PieceMovesOnto(target, 0, 0, kindQuiet, out);
  }
  return out;
}

// All evasions of a single or double check, in the fixed order.
Move* GenerateEvasions(Move* out) {
  const Square king = kingSquare[sideToMove];
  if (timesInCheck == 1) {
    const Checker& checker = checkers[0];
    out = GenerateCheckerCaptures(checker, out);
    if (checker.direction != 0 && checker.square != king + checker.direction) {
      out = GenerateInterpositions(checker, out);
    }
  }
  return GenerateKingMoves(king, out);
}

}  // namespace quintar
