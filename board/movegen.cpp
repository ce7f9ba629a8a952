#include "board/movegen.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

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

// For each side and king step i, the cells that step may go to: bit i
// for an empty square or an enemy piece, 0 for an own piece or a border
// cell. One table read per step (already shifted into place) replaces the
// tests for empty, border and colour.
struct StepTargets {
  u8 open[2][8][256];
};

constexpr StepTargets BuildStepTargets() {
  StepTargets t{};
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) {
      for (int p = 0; p < 256; ++p) {
        const bool open =
            p == kEmpty || IsEnemyPiece(static_cast<Piece>(p), static_cast<Color>(side));
        t.open[side][i][p] = open ? static_cast<u8>(1u << i) : 0;
      }
    }
  }
  return t;
}

constexpr StepTargets kStepTargets = BuildStepTargets();

// The bit of each king step (kKingSteps order) by step, indexed by the
// step plus kStepBitBias; 0 for an offset that is no king step.
constexpr int kStepBitBias = 17;
struct StepBits {
  u8 bit[2 * kStepBitBias + 1];
};

constexpr StepBits BuildStepBits() {
  StepBits b{};
  for (int i = 0; i < 8; ++i) b.bit[kStepBitBias + kKingSteps[i]] = static_cast<u8>(1u << i);
  return b;
}

constexpr StepBits kStepBits = BuildStepBits();

// The last four bytes of a king step's Move record (captured piece, no
// promotion, kind, padding), by the code on the target cell, so that a
// step is written with one 8-byte store instead of five field stores and
// a test for the kind.
struct StepTails {
  u64 tail[256];
};

static_assert(sizeof(Move) == 8 && offsetof(Move, captured) == 4 &&
              offsetof(Move, promotion) == 5 && offsetof(Move, kind) == 6 &&
              std::endian::native == std::endian::little);

constexpr StepTails BuildStepTails() {
  StepTails t{};
  for (int p = 0; p < 256; ++p) {
    const u64 kind = p == kEmpty ? kindQuiet : kindCapture;
    t.tail[p] = (static_cast<u64>(p) << 32) | (kind << 48);
  }
  return t;
}

constexpr StepTails kStepTails = BuildStepTails();

// Writes the king step from `from` to `to`, onto a cell holding `target`,
// at `out` and returns the next free record.
inline Move* AddKingStep(Move* out, Square from, Square to, Piece target) {
  const u64 record = from | (static_cast<u64>(to) << 16) | kStepTails.tail[target];
  std::memcpy(out, &record, sizeof record);
  return out + 1;
}

// King steps (straight, then diagonal) of side S to squares that are not
// attacked with the king lifted off the board, then castling when not in
// check. The steps that the board and the checking lines leave are tested
// for attacks all at once (AttackedNeighbours), which costs about what one
// attack test per square did for one square.
template <Color S>
Move* KingMoves(Square king, Move* out) {
  board[king] = kEmpty;
  // The neighbours are read at fixed offsets from one pointer (the loop
  // over the eight steps is unrolled).
  const Piece* around = board + king;
  u8 candidates = 0;
  for (int i = 0; i < 8; ++i) candidates |= kStepTargets.open[S][i][around[kKingSteps[i]]];
  // In check by a slider, an empty square on its line stays attacked
  // through the lifted king, and a piece behind the king on it is
  // defended by the line itself (KingStepAllowed). Out of check (most
  // calls) both directions are 0.
  if ((checkers[0].direction | checkers[1].direction) != 0) {
    for (const Checker& checker : checkers) {
      const i16 c = checker.direction;
      if (c == 0) continue;
      const u8 toward = kStepBits.bit[kStepBitBias + c];
      const u8 away = kStepBits.bit[kStepBitBias - c];
      candidates &= static_cast<u8>(~away);
      if (around[c] == kEmpty) candidates &= static_cast<u8>(~toward);
    }
  }
  if (candidates != 0) candidates &= static_cast<u8>(~AttackedNeighbours<!S>(king, candidates));
  const u8 safeSteps = candidates;
  for (; candidates != 0; candidates &= static_cast<u8>(candidates - 1)) {
    const int step = kKingSteps[std::countr_zero(candidates)];
    out = AddKingStep(out, king, static_cast<Square>(king + step), around[step]);
  }
  if (timesInCheck == 0 && (castlingHistory[ply] & kCastlingRights[S]) != 0) {
    constexpr Square home = S == kWhite ? kE1 : kE8;
    if (king == home) {
      // The square the king crosses (f1, d1) is the step beside it, whose
      // test for attacks was just made: only the square it reaches (g1, c1)
      // is left to test. (Out of check, lifting the king changes no attack
      // on its neighbours along the back rank.)
      if (CastlingStepsAllowed(S, false, (safeSteps & kStepRightBit) != 0))
        out = AddMove(out, home, S == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
      if (CastlingStepsAllowed(S, true, (safeSteps & kStepLeftBit) != 0))
        out = AddMove(out, home, S == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
    } else {
      if (CastlingAllowed(S, false))
        out = AddMove(out, home, S == kWhite ? kG1 : kG8, 0, 0, kindCastleShort);
      if (CastlingAllowed(S, true))
        out = AddMove(out, home, S == kWhite ? kC1 : kC8, 0, 0, kindCastleLong);
    }
  }
  board[king] = static_cast<Piece>(S | kKing);
  return out;
}

}  // namespace

// King steps and castling of the side to move, by its colour.
Move* GenerateKingMoves(Square king, Move* out) {
  return sideToMove == kWhite ? KingMoves<kWhite>(king, out) : KingMoves<kBlack>(king, out);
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
