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
Move* GenerateKingCaptures(Square king, Color s, Move* out) {
  board[king] = kEmpty;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const Square t = pass == 0 ? rookRays[king][i][0] : bishopRays[king][i][0];
      if (t && IsEnemyPiece(board[t], s) && !IsSquareAttacked(t, !s)) {
        out = AddMove(out, king, t, board[t], 0, kindCapture);
      }
    }
  }
  board[king] = static_cast<Piece>(s | kKing);
  return out;
}

inline Move* GenerateSliderCaptures(Square from, Piece piece, Color s, Move* out) {
  const i16 pin = pinDirection[from];
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 && !(piece & kDiagonalSliders)) continue;
    if (pass == 1 && !(piece & kStraightSliders)) continue;
    for (int i = 0; i < 4; ++i) {
      const int d = pass == 0 ? diagonalDirections[i] : straightDirections[i];
      if (!PinAllowsLine(pin, d)) continue;
      const Square* ray = pass == 0 ? bishopRays[from][i] : rookRays[from][i];
      for (; *ray; ++ray) {
        const Piece target = board[*ray];
        if (target == kEmpty) continue;
        if (IsEnemyPiece(target, s)) out = AddMove(out, from, *ray, target, 0, kindCapture);
        break;
      }
    }
  }
  return out;
}

inline Move* GenerateKnightCaptures(Square from, Color s, Move* out) {
  if (pinDirection[from] != 0) return out;
  const Square* targets = knightTargets[from];
  for (int j = 0; j < 8 && targets[j]; ++j) {
    const Piece target = board[targets[j]];
    if (IsEnemyPiece(target, s)) out = AddMove(out, from, targets[j], target, 0, kindCapture);
  }
  return out;
}

}  // namespace

// Step promotions from the seventh rank, then captures, en passant and
// capture promotions in capture-direction order.
Move* GeneratePawnCaptures(Square from, Move* out) {
  const Color s = sideToMove;
  const i16 pin = pinDirection[from];
  if (PawnOnSeventhRank(s, from) && PinAllowsLine(pin, kRankStep)) {
    const Square t1 = pawnPushTargets[s][from][0];
    if (board[t1] == kEmpty) out = AddPromotions(out, s, from, t1, 0, kindPromotion);
  }
  return GeneratePawnCaptureMoves(from, out);
}

// Captures and step promotions of the side to move, or all its evasions in
// check; uses the check and pin analysis the evaluation left in place.
void GenerateQuiescenceMoves(Move** list, u8* count) {
  Move buffer[kGeneratorCapacity];
  Move* out = buffer;
  *count = 0;
  const Color s = sideToMove;
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
  } else if (timesInCheck > 0) {
    out = GenerateEvasions(out);
  } else {
    const int pieces = pieceCount[s];
    const PieceEntry* entries = pieceList[s];
    for (int i = 0; i < pieces; ++i) {
      const Square from = entries[i].square;
      const Piece piece = entries[i].piece;
      if (piece & kPawn) out = GeneratePawnCaptures(from, out);
      else if (piece & kKnight) out = GenerateKnightCaptures(from, s, out);
      else if (piece & kKing) out = GenerateKingCaptures(from, s, out);
      else out = GenerateSliderCaptures(from, piece, s, out);
    }
  }
  *count = FinishMoveList(buffer, static_cast<int>(out - buffer), list);
}

}  // namespace quintar
