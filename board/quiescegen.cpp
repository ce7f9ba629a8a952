#include "board/quiescegen.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/console.h"
#include "board/evasions.h"
#include "board/generation.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"

namespace quintar {

namespace {

// Captures by the king of adjacent enemy pieces that are not defended,
// tested with the king lifted off the board, straight steps first, then
// diagonal ones. The neighbours are read straight from the board: a step
// off it meets a border cell, which is no enemy piece, and the king is
// lifted only for an enemy one. Called only for a king with an enemy
// piece next to it (most have none).
//
// The eight steps are spelled out in the order of straightDirections and
// diagonalDirections (kKingSteps), so that no loop runs over the tables.
Move* GenerateKingCaptures(Square king, Color s, Move* out) {
  const auto captureAt = [&](int step) __attribute__((always_inline)) {
    const Square t = static_cast<Square>(king + step);
    const Piece victim = board[t];
    if (!IsEnemyPiece(victim, s)) return;
    board[king] = kEmpty;
    const bool defended = IsSquareAttacked(t, !s);
    board[king] = static_cast<Piece>(s | kKing);
    if (!defended) out = AddMove(out, king, t, victim, 0, kindCapture);
  };
  static_assert(kKingSteps[0] == kRankStep && kKingSteps[1] == -kRankStep && kKingSteps[2] == 1 &&
                kKingSteps[3] == -1 && kKingSteps[4] == kUpRight && kKingSteps[5] == kUpLeft &&
                kKingSteps[6] == -kUpLeft && kKingSteps[7] == -kUpRight);
  captureAt(kRankStep);
  captureAt(-kRankStep);
  captureAt(1);
  captureAt(-1);
  captureAt(kUpRight);
  captureAt(kUpLeft);
  captureAt(-kUpLeft);
  captureAt(-kUpRight);
  return out;
}

// Captures and step promotions of every piece of side S out of check, in
// piece-list order, with the pins looked up as far as the analysis left
// them.
template <Color S>
Move* PieceListCaptures(Move* out) {
  const auto kingMoves = [](Square king, Move* kingOut) {
    return GenerateKingCaptures(king, S, kingOut);
  };
  if (pinsPending) return generation::PieceListCaptures<S, true>(out, kingMoves);
  return generation::PieceListCaptures<S, false>(out, kingMoves);
}

}  // namespace

// Captures and step promotions of the side to move, or all its evasions in
// check, written into an open block; uses the check and pin analysis the
// evaluation left in place. When it left the pins out, the captures look
// them up piece by piece, and the evasions have them filled in.
int WriteQuiescenceMoves(Move* block) {
  Move* out = block;
  if (timesInCheck > 2) {
    Print("Error (times in check): %d\n", timesInCheck);
  } else if (timesInCheck > 0) {
    CompletePins();
    out = GenerateEvasions(out);
  } else {
    out = sideToMove == kWhite ? PieceListCaptures<kWhite>(out) : PieceListCaptures<kBlack>(out);
  }
  return static_cast<int>(out - block);
}

// The same moves handed out as a counted list.
void GenerateQuiescenceMoves(Move** list, u8* count) {
  Move* const buffer = OpenMoveList();
  *count = FinishMoveList(buffer, WriteQuiescenceMoves(buffer), list);
}

}  // namespace quintar
