// The rules of moving that the generators and the legal-move test share
// (castling allowed, king step allowed, the pawn step that blocks a check),
// and the legal-move test itself: whether the side to move has any legal
// move, decided from the check and pin analysis without generating moves.
#pragma once

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/position.h"

namespace quintar {

// Castling on the short side (or the long side) for `side`, not in check:
// the right is held, the squares between king and rook are empty, and the
// squares the king crosses and reaches are not attacked.
inline bool CastlingAllowed(Color side, bool longSide) {
  const bool white = side == kWhite;
  const Color e = !side;
  const u8 rights = castlingHistory[ply];
  if (!longSide) {
    const Square f = white ? kF1 : kF8, g = white ? kG1 : kG8;
    return (rights & (white ? kWhiteShortRight : kBlackShortRight)) && board[f] == kEmpty &&
           board[g] == kEmpty && !IsSquareAttacked(f, e) && !IsSquareAttacked(g, e);
  }
  const Square d = white ? kD1 : kD8, c = white ? kC1 : kC8, b = white ? kB1 : kB8;
  return (rights & (white ? kWhiteLongRight : kBlackLongRight)) && board[d] == kEmpty &&
         board[c] == kEmpty && board[b] == kEmpty && !IsSquareAttacked(d, e) &&
         !IsSquareAttacked(c, e);
}

// A step of the side's king, lifted off the board, in direction `step` onto
// t (a real square, or a border cell, which is refused): onto an empty
// square that is not on a checking line (either way along it), or a capture
// of an enemy piece that is not the far end of a checking line through the
// king; t must not be attacked.
inline bool KingStepAllowed(Color side, Square t, int step) {
  const Piece target = board[t];
  const i16 c1 = checkers[0].direction;
  const i16 c2 = checkers[1].direction;
  if (target == kEmpty) {
    return step != c1 && step != c2 && -step != c1 && -step != c2 && !IsSquareAttacked(t, !side);
  }
  if (IsEnemyPiece(target, side)) {
    return -step != c1 && -step != c2 && !IsSquareAttacked(t, !side);
  }
  return false;
}

// The square a pawn of `side` must stand on to step onto `target`: the
// square behind it, or, when that is empty and on the side's third rank,
// the one behind that (a double step, *doubleStep set).
inline Square PawnStepOrigin(Color side, Square target, bool* doubleStep) {
  const Color o = !side;
  Square f = pawnPushTargets[o][target][0];
  *doubleStep = false;
  if (board[f] == kEmpty && RankOf(f) == (side == kWhite ? 3 : 6)) {
    f = pawnPushTargets[o][f][0];
    *doubleStep = true;
  }
  return f;
}

// The knights, bishops, rooks and queens of the side to move that can move
// onto `target` as their pins allow, written to from[] in the order of a
// scan around the target: knights in knightTargets order, then the first
// piece along each diagonal ray, then along each straight ray (a direction
// `skip` from the target is not looked along; 0 skips none). Returns their
// number. The pieces are found from the piece list, which costs far less
// than walking the eight rays and eight jumps of the target.
int PiecesOnto(Square target, i16 skip, Square* from);
// Whether there is any.
bool AnyPieceOnto(Square target, i16 skip);

bool HasKingMove(Square square);
bool HasInterposition(const Checker& checker);

// True when the side to move has at least one legal move (uses the current
// check and pin analysis).
bool SideToMoveHasMove();

}  // namespace quintar
