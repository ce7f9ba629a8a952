#include "board/movegen.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/console.h"
#include "board/evasions.h"
#include "board/geometry.h"
#include "board/position.h"
#include "board/movelist.h"
#include "board/moverules.h"

namespace quintar {

u32 generatorCalls = 0;
u32 movesGenerated = 0;

void ResetGeneratorStatistics() {
  generatorCalls = 0;
  movesGenerated = 0;
}

namespace {

// Quiet moves and captures along one ray, up to and including the first
// occupied square when it holds an enemy piece.
inline void GenerateRayMoves(Square from, const Square* ray, Color side, Move* buffer, u8* count) {
  for (; *ray; ++ray) {
    const Piece target = board[*ray];
    if (target == kEmpty) {
      AddMove(buffer, count, from, *ray, 0, 0, kindQuiet);
      continue;
    }
    if (IsEnemyPiece(target, side)) AddMove(buffer, count, from, *ray, target, 0, kindCapture);
    return;
  }
}

// Moves of a bishop, rook or queen along the directions its pin allows:
// diagonals first, then straight lines.
void GenerateSliderMoves(Square from, Piece piece, Color side, Move* buffer, u8* count) {
  const i16 pin = pinDirection[from];
  if (piece & kDiagonalSliders) {
    for (int i = 0; i < 4; ++i) {
      if (PinAllowsLine(pin, diagonalDirections[i])) GenerateRayMoves(from, bishopRays[from][i], side, buffer, count);
    }
  }
  if (piece & kStraightSliders) {
    for (int i = 0; i < 4; ++i) {
      if (PinAllowsLine(pin, straightDirections[i])) GenerateRayMoves(from, rookRays[from][i], side, buffer, count);
    }
  }
}

void GenerateKnightMoves(Square from, Color side, Move* buffer, u8* count) {
  if (pinDirection[from] != 0) return;
  for (int j = 0; j < 8 && knightTargets[from][j]; ++j) {
    const Square t = knightTargets[from][j];
    const Piece target = board[t];
    if (target == kEmpty) AddMove(buffer, count, from, t, 0, 0, kindQuiet);
    else if (IsEnemyPiece(target, side)) AddMove(buffer, count, from, t, target, 0, kindCapture);
  }
}

}  // namespace

void AddPromotions(Move* buffer, u8* count, Color side, u16 from, u16 to, u8 captured, u8 kind) {
  AddMove(buffer, count, from, to, captured, static_cast<u8>(side | kQueen), kind);
  AddMove(buffer, count, from, to, captured, static_cast<u8>(side | kKnight), kind);
  AddMove(buffer, count, from, to, captured, static_cast<u8>(side | kRook), kind);
  AddMove(buffer, count, from, to, captured, static_cast<u8>(side | kBishop), kind);
}

void FinishMoveList(const Move* buffer, u8 count, Move** list) {
  if (count > 0) {
    Move* block = AllocateMoveList(count);
    std::memcpy(block, buffer, sizeof(Move) * count);
    *list = block;
  }
  ++generatorCalls;
  movesGenerated += count;
}

// An en-passant capture from `from` to `to` of the side to move is legal
// unless it opens the king's rank through both pawns to an enemy rook or
// queen, or opens a diagonal that the captured pawn alone blocked to an
// enemy bishop or queen. The board is left as it was.
bool EnPassantIsLegal(Square from, Square to) {
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  const Square captured = static_cast<Square>(to - PawnForward(s));
  const Piece ownPawn = board[from];
  const Piece enemyPawn = board[captured];

  if ((k >> 4) == (from >> 4)) {
    board[from] = kEmpty;
    board[captured] = kEmpty;
    bool exposed = false;
    RayHit hit;
    for (int i = 2; i <= 3 && !exposed; ++i) {
      if (FirstPieceOnRay(14, rookRays[k][i], &hit) && IsEnemyPiece(hit.piece, s) &&
          (hit.piece & kStraightSliders)) {
        exposed = true;
      }
    }
    board[from] = ownPawn;
    board[captured] = enemyPawn;
    if (exposed) return false;
  }

  for (int i = 0; i < 4; ++i) {
    const Square* ray = bishopRays[k][i];
    int j = 0;
    while (ray[j] && board[ray[j]] == kEmpty) ++j;
    if (ray[j] != captured) continue;
    // The captured pawn was the first piece on this diagonal: look past it.
    for (++j; ray[j]; ++j) {
      const Piece p = board[ray[j]];
      if (p == kEmpty) continue;
      if (IsEnemyPiece(p, s) && (p & kDiagonalSliders)) return false;
      break;
    }
    break;
  }
  return true;
}

// Steps (single, double, promotions) along the pawn's file when its pin
// allows, then captures and en passant in capture-direction order.
void GeneratePawnMoves(Square from, Move* buffer, u8* count) {
  const Color s = sideToMove;
  const i16 pin = pinDirection[from];
  if (PinAllowsLine(pin, kRankStep)) {
    const Square t1 = pawnPushTargets[s][from][0];
    if (board[t1] == kEmpty) {
      if (PawnOnSeventhRank(s, from)) {
        AddPromotions(buffer, count, s, from, t1, 0, kindPromotion);
      } else {
        AddMove(buffer, count, from, t1, 0, 0, kindQuiet);
      }
      const Square t2 = pawnPushTargets[s][from][1];
      if (board[t2] == kEmpty) AddMove(buffer, count, from, t2, 0, 0, kindDoubleStep);
    }
  }
  GeneratePawnCaptureMoves(from, buffer, count);
}

// Captures of one pawn in capture-direction order: en passant (when legal),
// promotion captures from the seventh rank, ordinary captures.
void GeneratePawnCaptureMoves(Square from, Move* buffer, u8* count) {
  const Color s = sideToMove;
  const i16 pin = pinDirection[from];
  for (int i = 0; i < 2; ++i) {
    if (!PinAllowsLine(pin, pawnCaptureDirections[s][i])) continue;
    const Square t = pawnCaptureTargets[s][from][i];
    if (t == 0) continue;
    if (t == epSquareHistory[ply]) {
      if (EnPassantIsLegal(from, t)) {
        const Square victim = static_cast<Square>(t - PawnForward(s));
        AddMove(buffer, count, from, t, board[victim], 0, kindEnPassant | kindCapture);
      }
    } else if (IsEnemyPiece(board[t], s)) {
      if (PawnOnSeventhRank(s, from)) {
        AddPromotions(buffer, count, s, from, t, board[t], kindPromotion | kindCapture);
      } else {
        AddMove(buffer, count, from, t, board[t], 0, kindCapture);
      }
    }
  }
}

// King steps (straight, then diagonal) to squares that are not attacked
// with the king lifted off the board, then castling when not in check.
void GenerateKingMoves(Square king, Move* buffer, u8* count) {
  const Color s = sideToMove;
  board[kingSquare[s]] = kEmpty;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const int step = pass == 0 ? straightDirections[i] : diagonalDirections[i];
      const Square t = pass == 0 ? rookRays[king][i][0] : bishopRays[king][i][0];
      if (t == 0 || !KingStepAllowed(s, t, step)) continue;
      const Piece target = board[t];
      AddMove(buffer, count, king, t, target, 0, target == kEmpty ? kindQuiet : kindCapture);
    }
  }
  if (timesInCheck == 0) {
    const Square home = s == kWhite ? kE1 : kE8;
    if (CastlingAllowed(s, false)) {
      AddMove(buffer, count, home, s == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
    }
    if (CastlingAllowed(s, true)) {
      AddMove(buffer, count, home, s == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
    }
  }
  board[kingSquare[s]] = static_cast<Piece>(s | kKing);
}

// Every legal move of the side to move, in piece-list order when not in
// check, as evasions in check.
void GenerateMoves(Move** list, u8* count) {
  Move buffer[kMoveBufferSize];
  u8 n = 0;
  *count = 0;
  FindChecksAndPins();
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
    return;
  }
  const Color s = sideToMove;
  if (timesInCheck > 0) {
    GenerateEvasions(buffer, &n);
  } else {
    for (int i = 0; i < pieceCount[s]; ++i) {
      const Square from = pieceList[s][i].square;
      const Piece piece = pieceList[s][i].piece;
      if (piece & kPawn) GeneratePawnMoves(from, buffer, &n);
      else if (piece & kKnight) GenerateKnightMoves(from, s, buffer, &n);
      else if (piece & kKing) GenerateKingMoves(from, buffer, &n);
      else GenerateSliderMoves(from, piece, s, buffer, &n);
    }
  }
  FinishMoveList(buffer, n, list);
  *count = n;
}

}  // namespace quintar
