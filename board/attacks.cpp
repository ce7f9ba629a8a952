#include "board/attacks.h"

#include <cstring>

#include "board/geometry.h"
#include "board/position.h"

namespace quintar {

u8 timesInCheck = 0;
Checker checkers[2];
i16 pinDirection[kSquareSlots];

void ResetAttackState() {
  timesInCheck = 0;
  std::memset(checkers, 0, sizeof checkers);
  std::memset(pinDirection, 0, sizeof pinDirection);
}

namespace {

inline void RecordChecker(int* n, Square square, i16 direction) {
  if (*n < 2) checkers[*n] = Checker{square, direction};
  ++*n;
}

}  // namespace

// Scans the eight rays of the king (diagonal and straight interleaved),
// then knights, then pawns; counts every checker, keeps the first two, and
// marks own pieces pinned by a slider directly behind them.
void FindChecksAndPins() {
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  for (int i = 0; i < pieceCount[s]; ++i) pinDirection[pieceList[s][i].square] = 0;
  checkers[0].direction = 0;
  checkers[1].direction = 0;
  int n = 0;

  for (int i = 0; i < 4; ++i) {
    // Diagonal ray i.
    Square a = FirstOccupiedOnRay(bishopRays[k][i]);
    if (a) {
      const Piece pa = board[a];
      if (IsEnemyPiece(pa, s)) {
        if (pa & kDiagonalSliders) RecordChecker(&n, a, diagonalDirections[i]);
      } else {
        const Square b = FirstOccupiedOnRay(bishopRays[a][i]);
        if (b && IsEnemyPiece(board[b], s) && (board[b] & kDiagonalSliders)) pinDirection[a] = diagonalDirections[i];
      }
    }
    // Straight ray i.
    a = FirstOccupiedOnRay(rookRays[k][i]);
    if (a) {
      const Piece pa = board[a];
      if (IsEnemyPiece(pa, s)) {
        if (pa & kStraightSliders) RecordChecker(&n, a, straightDirections[i]);
      } else {
        const Square b = FirstOccupiedOnRay(rookRays[a][i]);
        if (b && IsEnemyPiece(board[b], s) && (board[b] & kStraightSliders)) pinDirection[a] = straightDirections[i];
      }
    }
  }

  const Piece enemyKnight = static_cast<Piece>((!s) | kKnight);
  for (int j = 0; j < 8 && knightTargets[k][j]; ++j) {
    if (board[knightTargets[k][j]] == enemyKnight) RecordChecker(&n, knightTargets[k][j], 0);
  }
  const Piece enemyPawn = static_cast<Piece>((!s) | kPawn);
  for (int j = 0; j < 2; ++j) {
    const Square t = pawnCaptureTargets[s][k][j];
    if (t && board[t] == enemyPawn) RecordChecker(&n, t, 0);
  }
  timesInCheck = static_cast<u8>(n);
}

// Sliders first (diagonal and straight rays interleaved), then knights,
// then the king, then pawns; returns at the first attacker found.
bool IsSquareAttacked(Square target, Color by) {
  for (int i = 0; i < 4; ++i) {
    Square a = FirstOccupiedOnRay(bishopRays[target][i]);
    if (a && (board[a] & kWhiteBit) == by && (board[a] & kDiagonalSliders)) return true;
    a = FirstOccupiedOnRay(rookRays[target][i]);
    if (a && (board[a] & kWhiteBit) == by && (board[a] & kStraightSliders)) return true;
  }
  const Piece knight = static_cast<Piece>(by | kKnight);
  for (int j = 0; j < 8 && knightTargets[target][j]; ++j) {
    if (board[knightTargets[target][j]] == knight) return true;
  }
  const Piece king = static_cast<Piece>(by | kKing);
  for (int i = 0; i < 4; ++i) {
    const Square d = bishopRays[target][i][0];
    if (d && board[d] == king) return true;
    const Square r = rookRays[target][i][0];
    if (r && board[r] == king) return true;
  }
  const Piece pawn = static_cast<Piece>(by | kPawn);
  for (int j = 0; j < 2; ++j) {
    const Square t = pawnCaptureTargets[!by][target][j];
    if (t && board[t] == pawn) return true;
  }
  return false;
}

bool FirstPieceOnRay(int count, const Square* ray, RayHit* hit) {
  for (int j = 0; j < count; ++j) {
    if (ray[j] == 0) return false;
    const Piece p = board[ray[j]];
    if (p != kEmpty) {
      if ((p & kBorder) && !(p & kQueen)) return false;
      hit->square = ray[j];
      hit->piece = p;
      return true;
    }
  }
  return false;
}

}  // namespace quintar
