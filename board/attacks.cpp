#include "board/attacks.h"

#include <bit>
#include <cstring>

#include "board/geometry.h"
#include "board/position.h"

namespace quintar {

u8 timesInCheck = 0;
Checker checkers[2];
i16 pinDirection[kSquareSlots];

namespace {

// What lies along the offset from one square to another, in three tables
// indexed by the offset plus kLineBias: the piece types that attack across
// it (pawns aside), the unit step that leads from the first square toward
// the second along a line (0 for a knight's jump), and the line's place in
// the king scan order (diagonal i: 2i, straight i: 2i + 1; the knight jump
// knightOffsets[j]: 8 + j). On the
// 16-column board every offset between two real squares names one line or
// jump, or none.
constexpr int kLineBias = 128;  // offsets between real squares lie in -119..119

struct LineTables {
  u8 attackers[2 * kLineBias];
  i8 step[2 * kLineBias];
  u8 scanOrder[2 * kLineBias];
};

constexpr LineTables BuildLines() {
  LineTables lines{};
  for (int i = 0; i < 4; ++i) {
    for (int k = 1; k <= 7; ++k) {
      const int diagonal = kLineBias + k * diagonalDirections[i];
      lines.attackers[diagonal] = static_cast<u8>(kDiagonalSliders | (k == 1 ? kKing : 0));
      lines.step[diagonal] = static_cast<i8>(diagonalDirections[i]);
      lines.scanOrder[diagonal] = static_cast<u8>(2 * i);
      const int straight = kLineBias + k * straightDirections[i];
      lines.attackers[straight] = static_cast<u8>(kStraightSliders | (k == 1 ? kKing : 0));
      lines.step[straight] = static_cast<i8>(straightDirections[i]);
      lines.scanOrder[straight] = static_cast<u8>(2 * i + 1);
    }
  }
  for (int j = 0; j < 8; ++j) {
    lines.attackers[kLineBias + knightOffsets[j]] = kKnight;
    lines.scanOrder[kLineBias + knightOffsets[j]] = static_cast<u8>(8 + j);
  }
  return lines;
}

constexpr LineTables kLines = BuildLines();

// The squares FindChecksAndPins marked last time; every other entry of
// pinDirection is 0, so the next call clears only these.
Square pinnedSquares[8];
int pinnedCount = 0;

inline void RecordChecker(int* n, Square square, i16 direction) {
  if (*n < 2) checkers[*n] = Checker{square, direction};
  ++*n;
}

}  // namespace

void ResetAttackState() {
  timesInCheck = 0;
  std::memset(checkers, 0, sizeof checkers);
  std::memset(pinDirection, 0, sizeof pinDirection);
  pinnedCount = 0;
}

namespace {

// Records the sliders and knights of colour o in the slots `checking`,
// which give check to the king on k, in the order of the king's rays
// (diagonal and straight interleaved), then knights in the order of the
// king's knight targets. Checks are rare, so this is kept out of the way
// of the scan for pins.
[[gnu::cold]] [[gnu::noinline]] void RecordPieceChecks(u16 checking, Square k, Color o, int* n) {
  struct PieceCheck {
    u8 scanOrder;
    Square square;
  };
  PieceCheck pieceChecks[16];
  int count = 0;
  for (; checking != 0; checking &= static_cast<u16>(checking - 1)) {
    const Square q = pieceList[o][std::countr_zero(checking)].square;
    const u8 order = kLines.scanOrder[kLineBias + q - k];
    int j = count++;
    for (; j > 0 && pieceChecks[j - 1].scanOrder > order; --j) pieceChecks[j] = pieceChecks[j - 1];
    pieceChecks[j] = PieceCheck{order, q};
  }
  // A knight's offset is no line: its step is 0, the direction of a
  // checker that is not a slider.
  for (int i = 0; i < count; ++i) {
    const Square q = pieceChecks[i].square;
    RecordChecker(n, q, kLines.step[kLineBias + q - k]);
  }
}

}  // namespace

// Walks from the king toward every enemy slider that stands on one of its
// lines: the slider checks when it is the first piece met, and pins an own
// piece that is the only one between them; then every enemy knight a jump
// away, then the two pawn squares. Sliding checkers are recorded in the
// order of the king's rays (diagonal and straight interleaved), knights in
// the order of the king's knight targets, then pawns; every checker is
// counted and the first two kept.
void FindChecksAndPins() {
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
  pinnedCount = 0;
  checkers[0].direction = 0;
  checkers[1].direction = 0;
  int n = 0;
  if (k == 0) {  // no king: nothing checks it
    timesInCheck = 0;
    return;
  }

  // Slots of the sliders and knights that give check; they are put in
  // scan order afterwards, only when there are any.
  u16 checking = 0;
  const Color o = !s;
  const PieceEntry* enemies = pieceList[o];
  for (u16 slots = sliderSlots[o]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const int slot = std::countr_zero(slots);
    const Piece p = enemies[slot].piece;
    const Square q = enemies[slot].square;
    const int offset = kLineBias + q - k;
    if (!(kLines.attackers[offset] & p & (kDiagonalSliders | kStraightSliders))) continue;
    const int step = kLines.step[offset];
    int a = k + step;
    while (board[a] == kEmpty) a += step;
    if (a == q) {
      checking |= static_cast<u16>(1u << slot);
    } else if ((board[a] & kWhiteBit) == s) {
      int b = a + step;
      while (board[b] == kEmpty) b += step;
      if (b == q) {
        pinDirection[a] = static_cast<i16>(step);
        pinnedSquares[pinnedCount++] = static_cast<Square>(a);
      }
    }
  }
  // The other pieces that are not pawns: knights and the king.
  const u16 jumpers = static_cast<u16>(nonPawnSlots[o] & ~sliderSlots[o]);
  for (u16 slots = jumpers; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const int slot = std::countr_zero(slots);
    const int offset = kLineBias + enemies[slot].square - k;
    if (kLines.attackers[offset] & enemies[slot].piece & kKnight)
      checking |= static_cast<u16>(1u << slot);
  }
  if (checking != 0) RecordPieceChecks(checking, k, o, &n);

  // An enemy pawn checks from one of the king's two capture targets; the
  // cells around a real square are real or border cells, so they are read
  // straight from the board (in the order of pawnCaptureDirections).
  const Piece enemyPawn = static_cast<Piece>(o | kPawn);
  for (int j = 0; j < 2; ++j) {
    const Square t = static_cast<Square>(k + pawnCaptureDirections[s][j]);
    if (board[t] == enemyPawn) RecordChecker(&n, t, 0);
  }
  timesInCheck = static_cast<u8>(n);
}

// Pawns first (the two squares they would attack from), then every other
// piece of the attacking side whose offset to the target is one of its
// moves, a slider only when the squares between are empty.
bool IsSquareAttacked(Square target, Color by) {
  if (target == 0) return false;  // a missing king's square
  // A pawn of `by` attacks from one capture step behind the target; around
  // a real square those cells are real or border cells.
  const Piece pawn = static_cast<Piece>(by | kPawn);
  const int behind = -PawnForward(by);
  if (board[target + behind - 1] == pawn || board[target + behind + 1] == pawn) return true;
  const u8* attackers = kLines.attackers + kLineBias + target;
  const PieceEntry* pieces = pieceList[by];
  for (u16 slots = nonPawnSlots[by]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry& entry = pieces[std::countr_zero(slots)];
    const Piece p = entry.piece;
    const Square from = entry.square;
    if (!(attackers[-from] & p)) continue;
    if (p & (kKnight | kKing)) return true;
    const int step = kLines.step[kLineBias + target - from];
    int t = from + step;
    while (t != target && board[t] == kEmpty) t += step;
    if (t == target) return true;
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
