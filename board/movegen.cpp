#include "board/movegen.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/evasions.h"
#include "board/generation.h"
#include "board/geometry.h"
#include "board/movelist.h"
#include "board/position.h"

namespace quintar {

u32 generatorCalls = 0;
u32 movesGenerated = 0;

void ResetGeneratorStatistics() {
  generatorCalls = 0;
  movesGenerated = 0;
}

namespace {

// True when a king step to t is blocked by the checking lines (saves the
// attack test only).
inline bool AlongCheckLine(int step, i16 c1, i16 c2) {
  return step == c1 || step == c2 || -step == c1 || -step == c2;
}

// The moves of every piece of side S out of check, in piece-list order.
template <Color S>
Move* PieceListMoves(Move* out) {
  using namespace generation;
  const Square ep = epSquareHistory[ply];
  const PieceEntry* entry = pieceList[S];
  for (const PieceEntry* end = entry + pieceCount[S]; entry != end; ++entry) {
    const Square from = entry->square;
    const Piece piece = entry->piece;
    if (piece & kPawn) {
      const i16 pin = pinDirection[from];
      out = PawnSteps<S, false>(from, pin, out);
      out = PawnCaptures<S>(from, pin, ep, out);
    } else if (piece & kKnight) {
      out = KnightMoves<S, false>(from, out);
    } else if (piece & kKing) {
      out = GenerateKingMoves(from, out);
    } else {
      out = SliderMoves<S, false>(from, piece, out);
    }
  }
  return out;
}

}  // namespace

u8 FinishMoveList(Move* buffer, int count, Move** list) {
  if (count > kMaxMoveCount) count = kMaxMoveCount;
  CloseMoveList(buffer, count, list);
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
  const Square captured = s == kWhite ? static_cast<Square>(to - 16) : static_cast<Square>(to + 16);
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

// King steps (straight, then diagonal) to squares that are not attacked
// with the king lifted off the board, then castling when not in check.
Move* GenerateKingMoves(Square king, Move* out) {
  const Color s = sideToMove;
  const Color e = !s;
  const i16 c1 = checkers[0].direction;
  const i16 c2 = checkers[1].direction;
  board[kingSquare[s]] = kEmpty;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      // A step off the board meets a border cell: neither empty nor enemy.
      const int step = pass == 0 ? straightDirections[i] : diagonalDirections[i];
      const Square t = static_cast<Square>(king + step);
      const Piece target = board[t];
      if (target == kEmpty) {
        if (!AlongCheckLine(step, c1, c2) && !IsSquareAttacked(t, e)) {
          out = AddMove(out, king, t, 0, 0, kindQuiet);
        }
      } else if (IsEnemyPiece(target, s)) {
        if (-step != c1 && -step != c2 && !IsSquareAttacked(t, e)) {
          out = AddMove(out, king, t, target, 0, kindCapture);
        }
      }
    }
  }
  if (timesInCheck == 0) {
    const u8 rights = castlingHistory[ply];
    if (s == kWhite) {
      if ((rights & kWhiteShortRight) && board[kF1] == kEmpty && board[kG1] == kEmpty &&
          !IsSquareAttacked(kF1, e) && !IsSquareAttacked(kG1, e)) {
        out = AddMove(out, kE1, kG1, 0, 0, kindCastleShort);
      }
      if ((rights & kWhiteLongRight) && board[kD1] == kEmpty && board[kC1] == kEmpty &&
          board[kB1] == kEmpty && !IsSquareAttacked(kD1, e) && !IsSquareAttacked(kC1, e)) {
        out = AddMove(out, kE1, kC1, 0, 0, kindCastleLong);
      }
    } else {
      if ((rights & kBlackShortRight) && board[kF8] == kEmpty && board[kG8] == kEmpty &&
          !IsSquareAttacked(kF8, e) && !IsSquareAttacked(kG8, e)) {
        out = AddMove(out, kE8, kG8, 0, 0, kindCastleShort);
      }
      if ((rights & kBlackLongRight) && board[kD8] == kEmpty && board[kC8] == kEmpty &&
          board[kB8] == kEmpty && !IsSquareAttacked(kD8, e) && !IsSquareAttacked(kC8, e)) {
        out = AddMove(out, kE8, kC8, 0, 0, kindCastleLong);
      }
    }
  }
  board[kingSquare[s]] = static_cast<Piece>(s | kKing);
  return out;
}

// Every legal move of the side to move, in piece-list order when not in
// check, as evasions in check.
void GenerateMoves(Move** list, u8* count) {
  *count = 0;
  FindChecksAndPins();
  if (timesInCheck > 2) {
    std::printf("Error (times in check): %d\n", timesInCheck);
    return;
  }
  Move* const buffer = OpenMoveList();
  Move* out = buffer;
  if (timesInCheck > 0) out = GenerateEvasions(out);
  else out = sideToMove == kWhite ? PieceListMoves<kWhite>(out) : PieceListMoves<kBlack>(out);
  *count = FinishMoveList(buffer, static_cast<int>(out - buffer), list);
}

}  // namespace quintar
