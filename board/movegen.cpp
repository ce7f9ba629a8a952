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
inline Move* GenerateRayMoves(Square from, const Square* ray, Color side, Move* out) {
  for (; *ray; ++ray) {
    const Piece target = board[*ray];
    if (target == kEmpty) {
      out = AddMove(out, from, *ray, 0, 0, kindQuiet);
      continue;
    }
    if (IsEnemyPiece(target, side)) out = AddMove(out, from, *ray, target, 0, kindCapture);
    break;
  }
  return out;
}

// Moves of a bishop, rook or queen along the directions its pin allows:
// diagonals first, then straight lines.
inline Move* GenerateSliderMoves(Square from, Piece piece, Color side, Move* out) {
  const i16 pin = pinDirection[from];
  if (piece & kDiagonalSliders) {
    for (int i = 0; i < 4; ++i) {
      if (PinAllowsLine(pin, diagonalDirections[i])) out = GenerateRayMoves(from, bishopRays[from][i], side, out);
    }
  }
  if (piece & kStraightSliders) {
    for (int i = 0; i < 4; ++i) {
      if (PinAllowsLine(pin, straightDirections[i])) out = GenerateRayMoves(from, rookRays[from][i], side, out);
    }
  }
  return out;
}

inline Move* GenerateKnightMoves(Square from, Color side, Move* out) {
  if (pinDirection[from] != 0) return out;
  const Square* targets = knightTargets[from];
  for (int j = 0; j < 8 && targets[j]; ++j) {
    const Square t = targets[j];
    const Piece target = board[t];
    if (target == kEmpty) out = AddMove(out, from, t, 0, 0, kindQuiet);
    else if (IsEnemyPiece(target, side)) out = AddMove(out, from, t, target, 0, kindCapture);
  }
  return out;
}

// The captures of a pawn of side s on `from` with pin line `pin`, the
// en-passant square `ep` of this ply: en passant (when legal), promotion
// captures from the seventh rank, ordinary captures, in capture-direction
// order. The square one capture step away is the table's target: every
// cell around the real squares holds the border code, which is neither
// empty nor an enemy piece, and the en-passant square is always real.
inline Move* PawnCaptures(Square from, Color s, i16 pin, Square ep, Move* out) {
  for (int i = 0; i < 2; ++i) {
    const i16 d = pawnCaptureDirections[s][i];
    if (!PinAllowsLine(pin, d)) continue;
    const Square t = static_cast<Square>(from + d);
    const Piece target = board[t];
    if (t == ep) {
      if (EnPassantIsLegal(from, t)) {
        const Square victim = static_cast<Square>(t - PawnForward(s));
        out = AddMove(out, from, t, board[victim], 0, kindEnPassant | kindCapture);
      }
    } else if (IsEnemyPiece(target, s)) {
      if (PawnOnSeventhRank(s, from)) {
        out = AddPromotions(out, s, from, t, target, kindPromotion | kindCapture);
      } else {
        out = AddMove(out, from, t, target, 0, kindCapture);
      }
    }
  }
  return out;
}

// Steps (single, double, promotions) of a pawn of side s along its file
// when its pin allows, then its captures.
inline Move* PawnMoves(Square from, Color s, Square ep, Move* out) {
  const i16 pin = pinDirection[from];
  if (PinAllowsLine(pin, kRankStep)) {
    const Square t1 = pawnPushTargets[s][from][0];
    if (board[t1] == kEmpty) {
      if (PawnOnSeventhRank(s, from)) {
        out = AddPromotions(out, s, from, t1, 0, kindPromotion);
      } else {
        out = AddMove(out, from, t1, 0, 0, kindQuiet);
      }
      const Square t2 = pawnPushTargets[s][from][1];
      if (board[t2] == kEmpty) out = AddMove(out, from, t2, 0, 0, kindDoubleStep);
    }
  }
  return PawnCaptures(from, s, pin, ep, out);
}

}  // namespace

u8 FinishMoveList(Move* buffer, int count, Move** list) {
  if (count > kMaxMoveCount) count = kMaxMoveCount;
  if (count > 0) {
    Move* block = AllocateMoveList(count);
    std::memcpy(block, buffer, sizeof(Move) * count);
    *list = block;
  }
  ++generatorCalls;
  movesGenerated += count;
  return static_cast<u8>(count);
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
Move* GeneratePawnMoves(Square from, Move* out) {
  return PawnMoves(from, sideToMove, epSquareHistory[ply], out);
}

// Captures of one pawn in capture-direction order: en passant (when legal),
// promotion captures from the seventh rank, ordinary captures.
Move* GeneratePawnCaptureMoves(Square from, Move* out) {
  return PawnCaptures(from, sideToMove, pinDirection[from], epSquareHistory[ply], out);
}

// King steps (straight, then diagonal) to squares that are not attacked
// with the king lifted off the board, then castling when not in check.
Move* GenerateKingMoves(Square king, Move* out) {
  const Color s = sideToMove;
  board[kingSquare[s]] = kEmpty;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const int step = pass == 0 ? straightDirections[i] : diagonalDirections[i];
      const Square t = pass == 0 ? rookRays[king][i][0] : bishopRays[king][i][0];
      if (t == 0 || !KingStepAllowed(s, t, step)) continue;
      const Piece target = board[t];
      out = AddMove(out, king, t, target, 0, target == kEmpty ? kindQuiet : kindCapture);
    }
  }
  if (timesInCheck == 0) {
    const Square home = s == kWhite ? kE1 : kE8;
    if (CastlingAllowed(s, false)) out = AddMove(out, home, s == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
    if (CastlingAllowed(s, true)) out = AddMove(out, home, s == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
  }
  board[kingSquare[s]] = static_cast<Piece>(s | kKing);
  return out;
}

// Every legal move of the side to move, in piece-list order when not in
// check, as evasions in check.
void GenerateMoves(Move** list, u8* count) {
  Move buffer[kGeneratorCapacity];
  *count = 0;
  FindChecksAndPins();
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
    return;
  }
  Move* out = buffer;
  if (timesInCheck > 0) {
    out = GenerateEvasions(out);
  } else {
    const Color s = sideToMove;
    const Square ep = epSquareHistory[ply];
    const int pieces = pieceCount[s];
    const PieceEntry* entries = pieceList[s];
    for (int i = 0; i < pieces; ++i) {
      const Square from = entries[i].square;
      const Piece piece = entries[i].piece;
      if (piece & kPawn) out = PawnMoves(from, s, ep, out);
      else if (piece & kKnight) out = GenerateKnightMoves(from, s, out);
      else if (piece & kKing) out = GenerateKingMoves(from, out);
      else out = GenerateSliderMoves(from, piece, s, out);
    }
  }
  *count = FinishMoveList(buffer, static_cast<int>(out - buffer), list);
}

}  // namespace quintar
