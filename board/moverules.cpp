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

// Not in check, with every pin looked up where a move needs it: some piece
// has a move. The king, whose steps need attack tests, is tried last; the
// answer does not depend on the order. The last pass of the test below,
// for the few positions the first two leave open.
[[gnu::noinline]] bool HasMoveWithPinChecks(Color m) {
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

// The cells a piece of each side may step onto: empty squares and enemy
// pieces (not its own pieces, not the border). One load in place of the
// three tests of IsEnemyPiece.
struct LandingTable {
  bool allowed[2][256];
};

constexpr LandingTable BuildLanding() {
  LandingTable table{};
  for (int side = 0; side < 2; ++side) {
    for (int p = 0; p < 256; ++p) {
      table.allowed[side][p] =
          p == kEmpty || IsEnemyPiece(static_cast<Piece>(p), static_cast<Color>(side));
    }
  }
  return table;
}

inline constexpr LandingTable kLanding = BuildLanding();

// The first steps of the sliders: diagonal ones, then straight ones.
constexpr i16 kDiagonalSteps[4] = {kUpRight, kUpLeft, -kUpLeft, -kUpRight};
constexpr i16 kStraightSteps[4] = {kRankStep, -kRankStep, 1, -1};

// A step along `line` (a piece's line from its own king; 0 when it is on
// none) keeps the piece on that line: no pin can forbid it.
inline bool StaysOnLine(int line, int step) { return line == 0 || step == line || step == -line; }

// Whether a slider on s whose line from its king is `line` has a first
// step in one of the four `steps` that no pin can forbid; *unsure is set
// when it has one that leaves the line.
inline bool SliderStepsFree(Square s, int line, const bool* landing, const i16* steps,
                            bool* unsure) {
  for (int i = 0; i < 4; ++i) {
    if (!landing[board[s + steps[i]]]) continue;
    if (StaysOnLine(line, steps[i])) return true;
    *unsure = true;
  }
  return false;
}

// The slot of the bishop, rook or queen that last showed a move free of
// any pin, for each side (see HasHintedOfficerMove).
u8 freeOfficerHint[2] = {0, 0};

// Not in check, over the bare board, after the pawn steps (`unsure` when
// one was set aside): some piece has a move that is legal whatever the
// pins. A piece on no line from its own king, or a move along that line,
// needs no pin lookup (a walk from the king to the piece and past it, some
// fifty instructions). A move this pass has to leave aside because it
// leaves the piece's line, or an en-passant square, sends the position to
// the full test with the pins; otherwise only the king is left to try.
[[gnu::noinline]] bool HasPinFreeMove(bool unsure) {
  const Color m = sideToMove;
  const Square king = kingSquare[m];
  // The line of the piece on s: kLines.step[lineIndex + s] (0 for an
  // offset that is no line, a knight's jump included).
  const int lineIndex = kLineBias - king;
  const PieceEntry* pieces = pieceList[m];
  const u16 nonPawns = nonPawnSlots[m];

  // Knights, bishops, rooks and queens (the king's slot taken out).
  const bool* landing = kLanding.allowed[m];
  const u16 officers = static_cast<u16>(nonPawns & ~(1u << pieceIndex[king]));
  for (u16 slots = officers; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const int slot = std::countr_zero(slots);
    const PieceEntry& entry = pieces[slot];
    const Square s = entry.square;
    const Piece piece = entry.piece;
    const int line = kLines.step[lineIndex + s];
    if (piece & kKnight) {
      // A knight's jump always leaves its line.
      for (int offset : knightOffsets) {
        if (landing[board[s + offset]]) {
          if (line == 0) return true;
          unsure = true;
          break;
        }
      }
    } else {
      if (((piece & kDiagonalSliders) &&
           SliderStepsFree(s, line, landing, kDiagonalSteps, &unsure)) ||
          ((piece & kStraightSliders) &&
           SliderStepsFree(s, line, landing, kStraightSteps, &unsure))) {
        freeOfficerHint[m] = static_cast<u8>(slot);
        return true;
      }
    }
  }

  // Pawn captures, forward + 1 and forward - 1 (en passant aside).
  const int forward = PawnForward(m);
  const u16 pawns = static_cast<u16>(((1u << pieceCount[m]) - 1) & ~nonPawns);
  for (u16 slots = pawns; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const Square s = pieces[std::countr_zero(slots)].square;
    for (int side = -1; side <= 1; side += 2) {
      if (IsEnemyPiece(board[s + forward + side], m)) {
        if (StaysOnLine(kLines.step[lineIndex + s], forward + side)) return true;
        unsure = true;
      }
    }
  }
  if (unsure || epSquareHistory[ply] != kNoEpSquare) return HasMoveWithPinChecks(m);
  return HasKingMove(king);
}

// Before HasPinFreeMove, the bishop, rook or queen that showed the side's
// last move free of any pin, if it still stands in its slot: in endings
// without a pawn that can step (most nodes of a rook or queen ending) it
// mostly still has such a move, and this look saves one register where
// the full pass saves six. A pin-free step of the piece is a legal move;
// otherwise the full pass looks at it again.
[[gnu::noinline]] bool HasHintedOfficerMove(bool unsure) {
  const Color m = sideToMove;
  const unsigned hint = freeOfficerHint[m];
  if (hint < pieceCount[m]) {
    const PieceEntry& entry = pieceList[m][hint];
    const Piece piece = entry.piece;
    const Square s = entry.square;
    // The king is a real square here (HasMoveOutOfCheck asks only then).
    const int line = kLines.step[kLineBias - kingSquare[m] + s];
    const bool* landing = kLanding.allowed[m];
    bool leavesLine = false;  // the full pass notes it for itself
    if ((piece & kDiagonalSliders) &&
        SliderStepsFree(s, line, landing, kDiagonalSteps, &leavesLine))
      return true;
    if ((piece & kStraightSliders) &&
        SliderStepsFree(s, line, landing, kStraightSteps, &leavesLine))
      return true;
  }
  return HasPinFreeMove(unsure);
}

// The slot of the pawn that last showed a move for each side, tried first
// at the next test: the positions tested one after another differ by a
// capture or two, so that pawn can mostly still step (four times in five),
// and the test ends after one look instead of a walk over the blocked pawns
// before it.
u8 mobilePawnHint[2] = {0, 0};

// Not in check: some piece has a move. In four positions out of five the
// pawns already show one, a step onto an empty square that keeps the pawn
// on its line from the king (its file) or that starts on no such line:
// this first look needs nothing but the square ahead and the line, few
// enough registers to save only two. The rest of the test follows in
// HasPinFreeMove.
[[gnu::noinline]] bool HasMoveOutOfCheck(Color m) {
  const Square king = kingSquare[m];
  if (king == 0) return HasMoveWithPinChecks(m);
  // The indexes are unsigned (every sum below is a cell or table index),
  // which spares a sign extension at each of the three lookups.
  const unsigned forward = static_cast<unsigned>(PawnForward(m));
  const unsigned lineIndex = static_cast<unsigned>(kLineBias - king);
  const PieceEntry* pieces = pieceList[m];
  // Of the line steps (0, +-1, +-15, +-16, +-17) only the file's and none
  // have their low four bits clear.
  const auto stepsOnItsLine = [&](unsigned s) {
    return board[s + forward] == kEmpty && (kLines.step[lineIndex + s] & 15) == 0;
  };
  const unsigned hint = mobilePawnHint[m];
  if (hint < pieceCount[m] && (pieces[hint].piece & kPawn) && stepsOnItsLine(pieces[hint].square))
    return true;
  const u16 pawns = static_cast<u16>(((1u << pieceCount[m]) - 1) & ~nonPawnSlots[m]);
  // A step onto an empty square that leaves the pawn's line: a pin might
  // forbid it.
  bool stepSetAside = false;
  for (u16 slots = pawns; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const unsigned slot = static_cast<unsigned>(std::countr_zero(slots));
    const unsigned s = pieces[slot].square;
    if (board[s + forward] != kEmpty) continue;
    if ((kLines.step[lineIndex + s] & 15) == 0) {
      mobilePawnHint[m] = static_cast<u8>(slot);
      return true;
    }
    stepSetAside = true;
  }
  // The side is read again there: holding it here would take a register.
  return HasHintedOfficerMove(stepSetAside);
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

namespace {

// In check: the pins are filled in first, as every evasion needs them. Kept
// out of line, so that the test out of check, asked far more often, saves
// no registers for it.
[[gnu::noinline]] bool HasMoveInCheck(Color m) {
  CompletePins();
  if (timesInCheck == 1) return HasMoveInSingleCheck(m);
  if (timesInCheck == 2) return HasKingMove(kingSquare[m]);
  return true;  // more checkers than a game allows: treated as movable
}

}  // namespace

// The legal-move test over the current check and pin analysis.
bool SideToMoveHasMove() {
  const Color m = sideToMove;
  if (timesInCheck == 0) return HasMoveOutOfCheck(m);
  return HasMoveInCheck(m);
}

}  // namespace quintar
