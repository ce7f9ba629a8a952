#include "board/moverules.h"

#include "board/geometry.h"
#include "board/movegen.h"
#include "board/position.h"

namespace quintar {

namespace {

constexpr int kDiagonalRaySlots = 13;
constexpr int kStraightRaySlots = 14;

// A pawn of the side to move on square s can step or capture.
bool PawnHasMove(Square s, Color m) {
  const i16 pin = pinDirection[s];
  if (PinAllowsLine(pin, kRankStep) && board[pawnPushTargets[m][s][0]] == kEmpty) return true;
  for (int j = 0; j < 2; ++j) {
    const int d = pawnCaptureDirections[m][j];
    const Square t = pawnCaptureTargets[m][s][j];
    if (!PinAllowsLine(pin, d)) continue;
    if (t == epSquareHistory[ply]) {
      if (EnPassantIsLegal(s, t)) return true;
    } else if (IsEnemyPiece(board[t], m)) {
      return true;
    }
  }
  return false;
}

bool KnightHasMove(Square s, Color m) {
  if (pinDirection[s] != 0) return false;
  for (Square t : knightTargets[s]) {
    if (t == 0) break;
    if (board[t] == kEmpty || IsEnemyPiece(board[t], m)) return true;
  }
  return false;
}

// A slider has a move when the first square of a direction its pin allows
// is empty or holds an enemy piece.
bool SliderHasMove(Square s, Piece piece, Color m) {
  const i16 pin = pinDirection[s];
  if (piece & kDiagonalSliders) {
    for (int i = 0; i < 4; ++i) {
      const Square t = bishopRays[s][i][0];
      if (t != 0 && PinAllowsLine(pin, diagonalDirections[i]) &&
          (board[t] == kEmpty || IsEnemyPiece(board[t], m)))
        return true;
    }
  }
  if (piece & kStraightSliders) {
    for (int i = 0; i < 4; ++i) {
      const Square t = rookRays[s][i][0];
      if (t != 0 && PinAllowsLine(pin, straightDirections[i]) &&
          (board[t] == kEmpty || IsEnemyPiece(board[t], m)))
        return true;
    }
  }
  return false;
}

// Not in check: some piece has a move. The king, whose steps need attack
// tests, is tried last; the answer does not depend on the order.
bool HasMoveOutOfCheck(Color m) {
  for (int slot = 0; slot < pieceCount[m]; ++slot) {
    const Square s = pieceList[m][slot].square;
    const Piece piece = pieceList[m][slot].piece;
    if (piece & kPawn) {
      if (PawnHasMove(s, m)) return true;
    } else if (piece & kKnight) {
      if (KnightHasMove(s, m)) return true;
    } else if (piece & kKing) {
      continue;
    } else if (SliderHasMove(s, piece, m)) {
      return true;
    }
  }
  return HasKingMove(kingSquare[m]);
}

// The first piece among `count` slots of a ray is a piece of side m of the
// given kind, or its queen, whose pin lets it move along direction d.
bool SliderOnRay(int count, const Square* ray, Color m, Piece kind, int d) {
  RayHit hit{};
  if (!FirstPieceOnRay(count, ray, &hit)) return false;
  if (hit.piece != (m | kind) && hit.piece != (m | kQueen)) return false;
  return PinAllowsLine(pinDirection[hit.square], d);
}

// One checker: capture it, block it, or step the king away.
bool HasMoveInSingleCheck(Color m) {
  const Color o = !m;
  const Square king = kingSquare[m];
  const Square c = checkers[0].square;
  const int b = checkers[0].direction;
  const Piece ownPawn = static_cast<Piece>(m | kPawn);

  // Pawn captures of the checker.
  for (int j = 0; j < 2; ++j) {
    const int d = pawnCaptureDirections[o][j];
    const Square e = pawnCaptureTargets[o][c][j];
    if (d == -b || e == 0) continue;
    if (board[e] == ownPawn && PinAllowsLine(pinDirection[e], d)) return true;
  }

  // En passant of a checking pawn that has just made its double step.
  const int behind = PawnForward(m);
  if (epSquareHistory[ply] == c + behind) {
    const int rightLine = m == kWhite ? kUpLeft : kUpRight;
    const int leftLine = m == kWhite ? kUpRight : kUpLeft;
    if (board[c + 1] == ownPawn && PinAllowsLine(pinDirection[c + 1], rightLine)) return true;
    if (board[c - 1] == ownPawn && PinAllowsLine(pinDirection[c - 1], leftLine)) return true;
  }

  // Knight captures.
  for (Square g : knightTargets[c]) {
    if (g == 0) break;
    if (board[g] == (m | kKnight) && pinDirection[g] == 0) return true;
  }

  // Captures along the diagonals and the lines.
  for (int i = 0; i < 4; ++i) {
    const int e = diagonalDirections[i];
    if (e == -b) continue;
    if (SliderOnRay(kDiagonalRaySlots, bishopRays[c][i], m, kBishop, e)) return true;
  }
  for (int i = 0; i < 4; ++i) {
    const int e = straightDirections[i];
    if (e == -b) continue;
    if (SliderOnRay(kStraightRaySlots, rookRays[c][i], m, kRook, e)) return true;
  }

  // Blocks between a distant slider and the king.
  if (b != 0 && king + b != c && HasInterposition(checkers[0])) return true;

  return HasKingMove(king);
}

}  // namespace

// The king of the side to move, on `square`, has a safe step, capture or
// castling move; the king is lifted off the board for the attack tests and
// put back before returning.
bool HasKingMove(Square square) {
  const Color m = sideToMove;
  board[kingSquare[m]] = kEmpty;

  // A step off the board meets a border cell, which the step rule refuses.
  bool found = false;
  for (int i = 0; i < 4 && !found; ++i) {
    found = KingStepAllowed(m, static_cast<Square>(square + straightDirections[i]),
                            straightDirections[i]);
  }
  for (int i = 0; i < 4 && !found; ++i) {
    found = KingStepAllowed(m, static_cast<Square>(square + diagonalDirections[i]),
                            diagonalDirections[i]);
  }
  if (!found && timesInCheck == 0) found = CastlingAllowed(m, false) || CastlingAllowed(m, true);

  board[kingSquare[m]] = static_cast<Piece>(m | kKing);
  return found;
}

// Some piece of the side to move other than the king can move onto one of
// the squares between its king and the sliding checker.
bool HasInterposition(const Checker& checker) {
  const Color m = sideToMove;
  const Square king = kingSquare[m];
  const int b = checker.direction;
  const Piece ownPawn = static_cast<Piece>(m | kPawn);

  for (int d = king + b; d != checker.square; d += b) {
    // A pawn step (or double step from the second rank) onto d.
    bool doubleStep = false;
    const Square f = PawnStepOrigin(m, static_cast<Square>(d), &doubleStep);
    if (board[f] == ownPawn && PinAllowsLine(pinDirection[f], kRankStep)) return true;

    for (Square g : knightTargets[d]) {
      if (g == 0) break;
      if (board[g] == (m | kKnight) && pinDirection[g] == 0) return true;
    }
    for (int k = 0; k < 4; ++k) {
      if (SliderOnRay(kDiagonalRaySlots, bishopRays[d][k], m, kBishop, diagonalDirections[k]))
        return true;
    }
    for (int k = 0; k < 4; ++k) {
      if (SliderOnRay(kStraightRaySlots, rookRays[d][k], m, kRook, straightDirections[k]))
        return true;
    }
  }
  return false;
}

// The legal-move test over the current check and pin analysis.
bool SideToMoveHasMove() {
  const Color m = sideToMove;
  if (timesInCheck == 0) return HasMoveOutOfCheck(m);
  if (timesInCheck == 1) return HasMoveInSingleCheck(m);
  if (timesInCheck == 2) return HasKingMove(kingSquare[m]);
  return true;  // more checkers than a game allows: treated as movable
}

}  // namespace quintar
