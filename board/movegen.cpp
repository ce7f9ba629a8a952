#include "board/movegen.h"

#include <bit>
#include <cstdio>

#include "board/attacks.h"
#include "board/bulkcount.h"
#include "board/console.h"
#include "board/evasions.h"
#include "board/generation.h"
#include "board/geometry.h"
#include "board/movelist.h"
#include "board/moverules.h"
#include "board/position.h"

namespace quintar {

u32 generatorCalls = 0;
u32 movesGenerated = 0;

void ResetGeneratorStatistics() {
  generatorCalls = 0;
  movesGenerated = 0;
}

namespace {

// The moves of every piece of side S out of check, in piece-list order.
template <Color S>
Move* PieceListMoves(Move* out) {
  return generation::PieceListMoves<S, false>(
      out, [](Square king, Move* kingOut) { return GenerateKingMoves(king, kingOut); });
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

namespace {

// Both castling rights of a side, by colour.
constexpr u8 kCastlingRights[2] = {kBlackShortRight | kBlackLongRight,
                                   kWhiteShortRight | kWhiteLongRight};
// The bits of the steps +1 and -1 in kKingSteps order.
constexpr u8 kStepRightBit = 1u << 2;
constexpr u8 kStepLeftBit = 1u << 3;
static_assert(kKingSteps[2] == 1 && kKingSteps[3] == -1);

// Castling of `side` from its home square, not in check, when the square
// the king crosses is known not to be attacked (`crossingSafe`): the
// right is held, the squares between king and rook are empty, and the
// square the king reaches is not attacked.
inline bool CastlingStepsAllowed(Color side, bool longSide, bool crossingSafe) {
  if (!crossingSafe) return false;
  const bool white = side == kWhite;
  const u8 rights = castlingHistory[ply];
  if (!longSide) {
    const Square f = white ? kF1 : kF8, g = white ? kG1 : kG8;
    return (rights & (white ? kWhiteShortRight : kBlackShortRight)) && board[f] == kEmpty &&
           board[g] == kEmpty && !IsSquareAttacked(g, !side);
  }
  const Square d = white ? kD1 : kD8, c = white ? kC1 : kC8, b = white ? kB1 : kB8;
  return (rights & (white ? kWhiteLongRight : kBlackLongRight)) && board[d] == kEmpty &&
         board[c] == kEmpty && board[b] == kEmpty && !IsSquareAttacked(c, !side);
}

}  // namespace

// King steps (straight, then diagonal) to squares that are not attacked
// with the king lifted off the board, then castling when not in check. The
// steps that the board and the checking lines leave are tested for attacks
// all at once (AttackedNeighbours), which costs about what one attack test
// per square did for one square.
Move* GenerateKingMoves(Square king, Move* out) {
  const Color s = sideToMove;
  board[kingSquare[s]] = kEmpty;
  // A step off the board meets a border cell, which is neither empty nor
  // an enemy piece.
  u8 candidates = 0;
  for (int i = 0; i < 8; ++i) {
    const Piece target = board[king + kKingSteps[i]];
    if (target == kEmpty || IsEnemyPiece(target, s)) candidates |= static_cast<u8>(1u << i);
  }
  // In check by a slider, an empty square on its line stays attacked
  // through the lifted king, and a piece behind the king on it is
  // defended by the line itself (KingStepAllowed).
  for (const Checker& checker : checkers) {
    const i16 c = checker.direction;
    if (c == 0) continue;
    for (int i = 0; i < 8; ++i) {
      const int step = kKingSteps[i];
      if (step == -c || (step == c && board[king + step] == kEmpty))
        candidates &= static_cast<u8>(~(1u << i));
    }
  }
  if (candidates != 0) candidates &= static_cast<u8>(~AttackedNeighbours(king, !s, candidates));
  const u8 safeSteps = candidates;
  for (; candidates != 0; candidates &= static_cast<u8>(candidates - 1)) {
    const Square t = static_cast<Square>(king + kKingSteps[std::countr_zero(candidates)]);
    const Piece target = board[t];
    out = AddMove(out, king, t, target, 0, target == kEmpty ? kindQuiet : kindCapture);
  }
  if (timesInCheck == 0 && (castlingHistory[ply] & kCastlingRights[s]) != 0) {
    const Square home = s == kWhite ? kE1 : kE8;
    if (king == home) {
      // The square the king crosses (f1, d1) is the step beside it, whose
      // test for attacks was just made: only the square it reaches (g1, c1)
      // is left to test. (Out of check, lifting the king changes no attack
      // on its neighbours along the back rank.)
      if (CastlingStepsAllowed(s, false, (safeSteps & kStepRightBit) != 0))
        out = AddMove(out, home, s == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
      if (CastlingStepsAllowed(s, true, (safeSteps & kStepLeftBit) != 0))
        out = AddMove(out, home, s == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
    } else {
      if (CastlingAllowed(s, false))
        out = AddMove(out, home, s == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
      if (CastlingAllowed(s, true))
        out = AddMove(out, home, s == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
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
    Print("Error (times in check): %d\n", timesInCheck);
    return;
  }
  Move* const buffer = OpenMoveList();
  Move* out = buffer;
  if (timesInCheck > 0) out = GenerateEvasions(out);
  else out = sideToMove == kWhite ? PieceListMoves<kWhite>(out) : PieceListMoves<kBlack>(out);
  *count = FinishMoveList(buffer, static_cast<int>(out - buffer), list);
}

// Out of check the moves are counted by sets of target squares
// (CountMovesOutOfCheck); in check (few moves) they are written to a local
// buffer and counted.
int CountLegalMoves(bool checksFromLastMove) {
  if (checksFromLastMove) {
    FindChecksAfterMove();
    CompletePins();
  } else {
    FindChecksAndPins();
  }
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
    return 0;
  }
  int count = 0;
  if (timesInCheck > 0) {
    Move buffer[kGeneratorCapacity];
    count = static_cast<int>(GenerateEvasions(buffer) - buffer);
  } else {
    count = CountMovesOutOfCheck();
  }
  return count > kMaxMoveCount ? kMaxMoveCount : count;
}

}  // namespace quintar
