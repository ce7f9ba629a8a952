#include "board/quiescegen.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/console.h"
#include "board/evasions.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "board/position.h"

namespace quintar {

namespace {

// Captures by the king of adjacent enemy pieces that are not defended,
// tested with the king lifted off the board.
void GenerateKingCaptures(Square king, Color s, Move* buffer, u8* count) {
  board[king] = kEmpty;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const Square t = pass == 0 ? rookRays[king][i][0] : bishopRays[king][i][0];
      if (t && IsEnemyPiece(board[t], s) && !IsSquareAttacked(t, !s)) {
        AddMove(buffer, count, king, t, board[t], 0, kindCapture);
      }
    }
  }
  board[king] = static_cast<Piece>(s | kKing);
}

void GenerateSliderCaptures(Square from, Piece piece, Color s, Move* buffer, u8* count) {
  const i16 pin = pinDirection[from];
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 && !(piece & kDiagonalSliders)) continue;
    if (pass == 1 && !(piece & kStraightSliders)) continue;
    for (int i = 0; i < 4; ++i) {
      const int d = pass == 0 ? diagonalDirections[i] : straightDirections[i];
      if (!PinAllowsLine(pin, d)) continue;
      const Square* ray = pass == 0 ? bishopRays[from][i] : rookRays[from][i];
      for (; *ray; ++ray) {
        if (board[*ray] == kEmpty) continue;
        if (IsEnemyPiece(board[*ray], s)) AddMove(buffer, count, from, *ray, board[*ray], 0, kindCapture);
        break;
      }
    }
  }
}

}  // namespace

// Step promotions from the seventh rank, then captures, en passant and
// capture promotions in capture-direction order.
void GeneratePawnCaptures(Square from, Move* buffer, u8* count) {
  const Color s = sideToMove;
  const i16 pin = pinDirection[from];
  if (PawnOnSeventhRank(s, from) && PinAllowsLine(pin, kRankStep)) {
    const Square t1 = pawnPushTargets[s][from][0];
    if (board[t1] == kEmpty) AddPromotions(buffer, count, s, from, t1, 0, kindPromotion);
  }
  GeneratePawnCaptureMoves(from, buffer, count);
}

// Captures and step promotions of the side to move, or all its evasions in
// check; uses the check and pin analysis the evaluation left in place.
void GenerateQuiescenceMoves(Move** list, u8* count) {
  Move buffer[kMoveBufferSize];
  u8 n = 0;
  *count = 0;
  const Color s = sideToMove;
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
  } else if (timesInCheck > 0) {
    GenerateEvasions(buffer, &n);
  } else {
    for (int i = 0; i < pieceCount[s]; ++i) {
      const Square from = pieceList[s][i].square;
      const Piece piece = pieceList[s][i].piece;
      if (piece & kPawn) {
        GeneratePawnCaptures(from, buffer, &n);
      } else if (piece & kKnight) {
        if (pinDirection[from] != 0) continue;
        for (int j = 0; j < 8 && knightTargets[from][j]; ++j) {
          const Square t = knightTargets[from][j];
          if (IsEnemyPiece(board[t], s)) AddMove(buffer, &n, from, t, board[t], 0, kindCapture);
        }
      } else if (piece & kKing) {
        GenerateKingCaptures(from, s, buffer, &n);
      } else {
        GenerateSliderCaptures(from, piece, s, buffer, &n);
      }
    }
  }
  FinishMoveList(buffer, n, list);
  *count = n;
}

}  // namespace quintar
