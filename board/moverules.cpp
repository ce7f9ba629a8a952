#include "board/moverules.h"

#include <bit>

#include "board/geometry.h"
#include "board/lines.h"
#include "board/movegen.h"
#include "board/position.h"

namespace quintar {

namespace {

// A pawn of the side to move on square s can step or capture.
inline bool PawnHasMove(Square s, PinQuery& pin, Color m) {
  if (board[pawnPushTargets[m][s][0]] == kEmpty && pin.Allows(kRankStep)) return true;
  for (int j = 0; j < 2; ++j) {
    const int d = pawnCaptureDirections[m][j];
    const Square t = pawnCaptureTargets[m][s][j];
    if (t == epSquareHistory[ply]) {
      if (pin.Allows(d) && EnPassantIsLegal(s, t)) return true;
    } else if (IsEnemyPiece(board[t], m) && pin.Allows(d)) {
      return true;
    }
  }
  return false;
}

// A knight never moves along a line: a pinned one has no move.
inline bool KnightHasMove(Square s, PinQuery& pin, Color m) {
  for (Square t : knightTargets[s]) {
    if (t == 0) break;
    if (board[t] == kEmpty || IsEnemyPiece(board[t], m)) return pin.Allows(0);
  }
  return false;
}

// A slider has a move when the first square of a direction its pin allows
// is empty or holds an enemy piece.
inline bool SliderHasMove(Square s, Piece piece, PinQuery& pin, Color m) {
  if (piece & kDiagonalSliders) {
    for (int i = 0; i < 4; ++i) {
      const Square t = bishopRays[s][i][0];
      if (t != 0 && (board[t] == kEmpty || IsEnemyPiece(board[t], m)) &&
          pin.Allows(diagonalDirections[i]))
        return true;
    }
  }
  if (piece & kStraightSliders) {
    for (int i = 0; i < 4; ++i) {
      const Square t = rookRays[s][i][0];
      if (t != 0 && (board[t] == kEmpty || IsEnemyPiece(board[t], m)) &&
          pin.Allows(straightDirections[i]))
        return true;
    }
  }
  return false;
}

// Not in check: some piece has a move. The king, whose steps need attack
// tests, is tried last; the answer does not depend on the order.
bool HasMoveOutOfCheck(Color m) {
  const bool pending = pinsPending;
  const Square king = kingSquare[m];
  for (int slot = 0; slot < pieceCount[m]; ++slot) {
    const Square s = pieceList[m][slot].square;
    const Piece piece = pieceList[m][slot].piece;
    if (piece & kKing) continue;
    PinQuery pin = QueryPin(s, king, pending);
    if (piece & kPawn) {
      if (PawnHasMove(s, pin, m)) return true;
    } else if (piece & kKnight) {
      if (KnightHasMove(s, pin, m)) return true;
    } else if (SliderHasMove(s, piece, pin, m)) {
      return true;
    }
  }
  return HasKingMove(king);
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

  // Captures by knights and sliders.
  if (AnyPieceOnto(c, static_cast<i16>(b))) return true;

  // Blocks between a distant slider and the king.
  if (b != 0 && king + b != c && HasInterposition(checkers[0])) return true;

  return HasKingMove(king);
}

}  // namespace

namespace {

// The place of a piece standing at an offset from the target in the scan
// order of PiecesOnto (knights 0..7, diagonal rays 8..11, straight rays
// 12..15), or kNotOnto when it is no knight or slider that moves there as
// its pin allows.
constexpr int kNotOnto = -1;

inline int OntoOrder(Square target, Square q, Piece p, i16 skip) {
  const int offset = kLineBias + q - target;
  const u8 reach = kLines.attackers[offset] & p;
  if (reach & kKnight) return pinDirection[q] == 0 ? kLines.scanOrder[offset] - 8 : kNotOnto;
  if (!(reach & (kDiagonalSliders | kStraightSliders))) return kNotOnto;
  const int step = kLines.step[offset];
  if (step == -skip && skip != 0) return kNotOnto;
  int a = target + step;
  while (board[a] == kEmpty) a += step;
  if (a != q || !PinAllowsLine(pinDirection[q], step)) return kNotOnto;
  // Ray scan order diagonal i: 2i, straight i: 2i + 1.
  const int ray = kLines.scanOrder[offset];
  return 8 + ((ray & 1) ? 4 : 0) + (ray >> 1);
}

}  // namespace

int PiecesOnto(Square target, i16 skip, Square* from) {
  const Color m = sideToMove;
  struct Found {
    int order;
    Square square;
  };
  Found found[16];
  int count = 0;
  const PieceEntry* pieces = pieceList[m];
  for (u16 slots = nonPawnSlots[m]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry& entry = pieces[std::countr_zero(slots)];
    if (entry.piece & kKing) continue;
    const int order = OntoOrder(target, entry.square, entry.piece, skip);
    if (order == kNotOnto) continue;
    int j = count++;
    for (; j > 0 && found[j - 1].order > order; --j) found[j] = found[j - 1];
    found[j] = Found{order, entry.square};
  }
  for (int i = 0; i < count; ++i) from[i] = found[i].square;
  return count;
}

bool AnyPieceOnto(Square target, i16 skip) {
  const Color m = sideToMove;
  const PieceEntry* pieces = pieceList[m];
  for (u16 slots = nonPawnSlots[m]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry& entry = pieces[std::countr_zero(slots)];
    if (!(entry.piece & kKing) && OntoOrder(target, entry.square, entry.piece, skip) != kNotOnto)
      return true;
  }
  return false;
}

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

    if (AnyPieceOnto(static_cast<Square>(d), 0)) return true;
  }
  return false;
}

// The legal-move test over the current check and pin analysis.
bool SideToMoveHasMove() {
  const Color m = sideToMove;
  if (timesInCheck == 0) return HasMoveOutOfCheck(m);
  CompletePins();
  if (timesInCheck == 1) return HasMoveInSingleCheck(m);
  if (timesInCheck == 2) return HasKingMove(kingSquare[m]);
  return true;  // more checkers than a game allows: treated as movable
}

}  // namespace quintar
