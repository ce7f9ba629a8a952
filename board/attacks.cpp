#include "board/attacks.h"

#include <bit>
#include <cstring>

#include "board/geometry.h"
#include "board/lines.h"
#include "board/position.h"
#include "board/validate.h"

namespace quintar {

u8 timesInCheck = 0;
Checker checkers[2];
i16 pinDirection[kSquareSlots];
bool pinsPending = false;

namespace {

// The squares FindChecksAndPins marked last time; every other entry of
// pinDirection is 0, so the next call clears only these. (An assertion
// build marks every own piece while the pins are pending.)
Square pinnedSquares[16];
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
  pinsPending = false;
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

namespace {

// Walks from the king toward every enemy slider that stands on one of its
// lines: the slider checks when it is the first piece met, and pins an own
// piece that is the only one between them; then every enemy knight a jump
// away, then the two pawn squares. Sliding checkers are recorded in the
// order of the king's rays (diagonal and straight interleaved), knights in
// the order of the king's knight targets, then pawns; every checker is
// counted and the first two kept. The side to move S is fixed at compile
// time, so that both sides' tables are read at fixed addresses.
template <Color S>
void ChecksAndPinsOf() {
  constexpr Color o = !S;
  const Square k = kingSquare[S];
  for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
  pinnedCount = 0;
  pinsPending = false;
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
    } else if ((board[a] & kWhiteBit) == S) {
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
  constexpr Piece enemyPawn = static_cast<Piece>(o | kPawn);
  for (int j = 0; j < 2; ++j) {
    const Square t = static_cast<Square>(k + pawnCaptureDirections[S][j]);
    if (board[t] == enemyPawn) RecordChecker(&n, t, 0);
  }
  timesInCheck = static_cast<u8>(n);
}

}  // namespace

// The scan above for the side to move, by its colour.
void FindChecksAndPins() {
  if (sideToMove == kWhite) ChecksAndPinsOf<kWhite>();
  else ChecksAndPinsOf<kBlack>();
}

void CompletePins() {
  if (!pinsPending) return;
  pinsPending = false;
  for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
  pinnedCount = 0;
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  if (k == 0) return;
  const Color o = !s;
  const PieceEntry* enemies = pieceList[o];
  for (u16 slots = sliderSlots[o]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const int slot = std::countr_zero(slots);
    const Square q = enemies[slot].square;
    const int offset = kLineBias + q - k;
    if (!(kLines.attackers[offset] & enemies[slot].piece & (kDiagonalSliders | kStraightSliders)))
      continue;
    const int step = kLines.step[offset];
    int a = k + step;
    while (board[a] == kEmpty) a += step;
    if (a == q || (board[a] & kWhiteBit) != s) continue;
    int b = a + step;
    while (board[b] == kEmpty) b += step;
    if (b == q) {
      pinDirection[a] = static_cast<i16>(step);
      pinnedSquares[pinnedCount++] = static_cast<Square>(a);
    }
  }
}

const Square* PinnedSquares(int* count) {
  *count = pinnedCount;
  return pinnedSquares;
}

// The own piece on `square` is pinned when it is the first piece on a
// line from the king and the next one is an enemy slider of that line.
i16 SinglePinLine(Square square) {
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  if (k == 0) return 0;
  const int offset = kLineBias + square - k;
  const u8 lineSliders = kLines.attackers[offset] & (kDiagonalSliders | kStraightSliders);
  if (lineSliders == 0) return 0;
  const int step = kLines.step[offset];
  int a = k + step;
  while (board[a] == kEmpty) a += step;
  if (a != square) return 0;
  int b = a + step;
  while (board[b] == kEmpty) b += step;
  const Piece p = board[b];
  return ((p & lineSliders) && (p & kWhiteBit) != s) ? static_cast<i16>(step) : 0;
}

namespace {

struct FoundCheck {
  u8 scanOrder;  // the king scan's order; pawns after every other piece
  Square square;
};
constexpr u8 kPawnCheckOrder = 16;

// An enemy slider met first from the king along the line through
// `emptied`, a square the last move left: a discovered check, unless that
// first piece is the moved one on `landed` (its own check is counted
// apart) or was found already along the same line.
inline void DiscoveredCheck(Square k, Square emptied, Square landed, Color o, FoundCheck* found,
                            int* count) {
  const int offset = kLineBias + emptied - k;
  const u8 lineSliders = kLines.attackers[offset] & (kDiagonalSliders | kStraightSliders);
  if (lineSliders == 0) return;
  const int step = kLines.step[offset];
  int a = k + step;
  while (board[a] == kEmpty) a += step;
  const Piece p = board[a];
  if (a == landed || !(p & lineSliders) || (p & kWhiteBit) != o) return;
  for (int i = 0; i < *count; ++i) {
    if (found[i].square == a) return;
  }
  found[(*count)++] = FoundCheck{kLines.scanOrder[kLineBias + a - k], static_cast<Square>(a)};
}

#ifdef QUINTAR_ASSERT
// The assertion build checks the result against the full scan, and each
// piece's single pin line against the full pins, and then spoils the pin
// table until CompletePins refills it, so that a reader who forgot to call
// it meets pins that hold every piece.
void CheckFoundChecks() {
  const u8 found = timesInCheck;
  const Checker first[2] = {checkers[0], checkers[1]};
  FindChecksAndPins();
  QASSERT(timesInCheck == found);
  for (int i = 0; i < found && i < 2; ++i) {
    QASSERT(checkers[i].square == first[i].square && checkers[i].direction == first[i].direction);
  }
  const Color s = sideToMove;
  for (int i = 0; i < pieceCount[s]; ++i) {
    const Square square = pieceList[s][i].square;
    if (square == kingSquare[s]) continue;
    pinsPending = true;
    const i16 single = SinglePinLine(square);
    pinsPending = false;
    QASSERT(single == pinDirection[square]);
  }
  for (int i = 0; i < pinnedCount; ++i) pinDirection[pinnedSquares[i]] = 0;
  pinnedCount = 0;
  for (int i = 0; i < pieceCount[s]; ++i) {
    const Square square = pieceList[s][i].square;
    pinDirection[square] = 0x7FFF;
    pinnedSquares[pinnedCount++] = square;
  }
  pinsPending = true;
}
#endif

// Before the last move the side to move was not in check, so a check now
// comes from the moved piece (the rook when it castled, the new piece when
// it promoted) or through a square the move emptied: its from square, and
// for en passant the captured pawn's. Checkers are recorded in the order of
// the full scan: by the king's rays and knight targets, pawns last. Only
// called when there is a check, or for castling and en passant.
[[gnu::cold]] [[gnu::noinline]] void RecordChecksAfterMove(Square k, Color s) {
  const Color o = !s;
  const Move& last = moveHistory[ply - 1];
  Square landed = last.to;
  if (last.kind & kindCastleShort) landed = o == kWhite ? kF1 : kF8;
  else if (last.kind & kindCastleLong) landed = o == kWhite ? kD1 : kD8;

  FoundCheck found[3];
  int count = 0;
  const Piece p = board[landed];
  const int offset = kLineBias + landed - k;
  if (p & kPawn) {
    if (landed == k + pawnCaptureDirections[s][0] || landed == k + pawnCaptureDirections[s][1])
      found[count++] = FoundCheck{kPawnCheckOrder, landed};
  } else if (kLines.attackers[offset] & p & kKnight) {
    found[count++] = FoundCheck{kLines.scanOrder[offset], landed};
  } else if (kLines.attackers[offset] & p & (kDiagonalSliders | kStraightSliders)) {
    const int step = kLines.step[offset];
    int a = k + step;
    while (board[a] == kEmpty) a += step;
    if (a == landed) found[count++] = FoundCheck{kLines.scanOrder[offset], landed};
  }
  DiscoveredCheck(k, last.from, landed, o, found, &count);
  if (last.kind & kindEnPassant) {
    DiscoveredCheck(k, static_cast<Square>(last.to - PawnForward(o)), landed, o, found, &count);
  }

  for (int i = 1; i < count; ++i) {
    const FoundCheck x = found[i];
    int j = i;
    for (; j > 0 && found[j - 1].scanOrder > x.scanOrder; --j) found[j] = found[j - 1];
    found[j] = x;
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Square q = found[i].square;
    RecordChecker(&n, q,
                  found[i].scanOrder == kPawnCheckOrder ? 0 : kLines.step[kLineBias + q - k]);
  }
  timesInCheck = static_cast<u8>(n);
}

// Whether the last move (an ordinary one: castling and en passant are left
// to RecordChecksAfterMove) checks the king on k: the moved piece from
// where it landed, or an enemy slider first met along the line through the
// square it left.
inline bool MoveGivesCheck(Square k, Color s, const Move& last) {
  if (last.kind & (kindCastleShort | kindCastleLong | kindEnPassant)) return true;
  const Square to = last.to;
  const Piece p = board[to];
  const int offset = kLineBias + to - k;
  const u8 hit = kLines.attackers[offset] & p;
  if (hit & kKnight) return true;
  if (hit & (kDiagonalSliders | kStraightSliders)) {
    const int step = kLines.step[offset];
    int a = k + step;
    while (board[a] == kEmpty) a += step;
    if (a == to) return true;
  } else if ((p & kPawn) &&
             (to == k + pawnCaptureDirections[s][0] || to == k + pawnCaptureDirections[s][1])) {
    return true;
  }
  const int fromOffset = kLineBias + last.from - k;
  const u8 lineSliders = kLines.attackers[fromOffset] & (kDiagonalSliders | kStraightSliders);
  if (lineSliders == 0) return false;
  const int step = kLines.step[fromOffset];
  int a = k + step;
  while (board[a] == kEmpty) a += step;
  const Piece q = board[a];
  return a != to && (q & lineSliders) && (q & kWhiteBit) != s;
}

}  // namespace

void FindChecksAfterMove() {
  const Color s = sideToMove;
  const Square k = kingSquare[s];
  pinsPending = true;
  checkers[0].direction = 0;
  checkers[1].direction = 0;
  timesInCheck = 0;
  if (k != 0 && MoveGivesCheck(k, s, moveHistory[ply - 1])) RecordChecksAfterMove(k, s);
#ifdef QUINTAR_ASSERT
  CheckFoundChecks();
#endif
}

namespace {

// IsSquareAttacked with the attacking colour fixed at compile time, so
// that its tables are read at fixed addresses.
template <Color By>
bool AttackedBy(Square target) {
  if (target == 0) return false;  // a missing king's square
  // A pawn of `By` attacks from one capture step behind the target; around
  // a real square those cells are real or border cells.
  constexpr Piece pawn = static_cast<Piece>(By | kPawn);
  const Piece* behind = board + target - PawnForward(By);
  if (behind[-1] == pawn || behind[1] == pawn) return true;
  const u8* attackers = kLines.attackers + kLineBias + target;
  for (u16 slots = nonPawnSlots[By]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry& entry = pieceList[By][std::countr_zero(slots)];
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

}  // namespace

// Pawns first (the two squares they would attack from), then every other
// piece of the attacking side whose offset to the target is one of its
// moves, a slider only when the squares between are empty.
bool IsSquareAttacked(Square target, Color by) {
  return by == kWhite ? AttackedBy<kWhite>(target) : AttackedBy<kBlack>(target);
}

namespace {

// For a piece at an offset from the king, the neighbours of the king (bit
// i for kKingSteps[i]) that it could attack, by the kind of piece (none,
// knight, bishop, rook, queen; see `kind` below). The low byte
// holds the neighbours it attacks for sure: a knight's jumps, a slider's
// step next to the square. The high byte holds those a slider reaches
// along a line whose squares between must still be found empty. A king's
// reach is exact and kept apart.
// The kind of piece by piece code (the colour bit does not matter) indexes
// `reach`: 0 for pawns, kings, empty and border. The step table and the
// king steps are copied in, so that the pass over the pieces finds every
// table it reads from one base address (a register fewer in a loop that
// has none to spare).
constexpr int kReachKinds = 5;
struct NeighbourTables {
  u16 reach[kReachKinds][2 * kLineBias];
  u8 king[2 * kLineBias];
  u8 kind[256];
  i8 step[2 * kLineBias];
  i16 kingSteps[8];
};

constexpr NeighbourTables BuildNeighbourReach() {
  NeighbourTables tables{};
  constexpr Piece kKindPieces[kReachKinds] = {0, kKnight, kBishop, kRook, kQueen};
  for (int offset = -119; offset <= 119; ++offset) {
    for (int i = 0; i < 8; ++i) {
      const int fromNeighbour = offset - kKingSteps[i];
      if (fromNeighbour == 0 || fromNeighbour < -119 || fromNeighbour > 119) continue;
      const u8 attackers = kLines.attackers[kLineBias + fromNeighbour];
      const bool adjacent = (attackers & kKing) != 0;
      const u16 bit = static_cast<u16>(1u << i);
      for (int kind = 1; kind < kReachKinds; ++kind) {
        const Piece p = kKindPieces[kind];
        u16& r = tables.reach[kind][kLineBias + offset];
        if ((p & kKnight) && (attackers & kKnight)) r |= bit;
        const bool onLine = ((p & kDiagonalSliders) && (attackers & kBishop)) ||
                            ((p & kStraightSliders) && (attackers & kRook));
        if (onLine) r |= adjacent ? bit : static_cast<u16>(bit << 8);
      }
      if (attackers & kKing) tables.king[kLineBias + offset] |= static_cast<u8>(bit);
    }
  }
  for (int p = 0; p < 256; ++p) {
    if (p & kBorder) continue;
    if (p & kKnight) tables.kind[p] = 1;
    if (p & kBishop) tables.kind[p] = 2;
    if (p & kRook) tables.kind[p] = 3;
    if (p & kQueen) tables.kind[p] = 4;
  }
  for (int o = 0; o < 2 * kLineBias; ++o) tables.step[o] = kLines.step[o];
  for (int i = 0; i < 8; ++i) tables.kingSteps[i] = kKingSteps[i];
  return tables;
}

constexpr NeighbourTables kNeighbourReach = BuildNeighbourReach();

}  // namespace

// One pass over the attacking pieces answers for every candidate square at
// once, instead of one pass over them per square: a table gives the
// neighbours each piece could reach from where it stands, and only a
// slider's lines are walked. The enemy king is looked up first, from its
// square, and left out of the pass; pawns attack from one capture step
// behind a square, which two cells of the board tell for the squares still
// open, and are skipped when the side has none. With the attacking colour
// fixed at compile time the side's tables are read at fixed addresses.
template <Color By>
u8 AttackedNeighbours(Square king, u8 candidates) {
  const int kingOffset = kLineBias - king;
  u8 attacked = 0;
  u16 slots = nonPawnSlots[By];
  const Square enemyKing = kingSquare[By];
  if (enemyKing != 0) {
    attacked = kNeighbourReach.king[kingOffset + enemyKing];
    slots &= static_cast<u16>(~(1u << pieceIndex[enemyKing]));
  }
  u8 left = static_cast<u8>(candidates & ~attacked);
  if (left == 0) slots = 0;
  for (; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry entry = pieceList[By][std::countr_zero(slots)];
    const int offset = kingOffset + entry.square;
    const u16 reach = kNeighbourReach.reach[kNeighbourReach.kind[entry.piece]][offset];
    attacked |= static_cast<u8>(reach);
    u8 lines = static_cast<u8>((reach >> 8) & left);
    const Piece* slider = board + entry.square;
    for (; lines != 0; lines &= static_cast<u8>(lines - 1)) {
      const int kingStep = kNeighbourReach.kingSteps[std::countr_zero(lines)];
      const int step = kNeighbourReach.step[offset - kingStep];
      const Piece* cell = board + king + kingStep + step;
      while (*cell == kEmpty) cell += step;
      if (cell == slider) attacked |= static_cast<u8>(lines & -lines);
    }
    left = static_cast<u8>(candidates & ~attacked);
    if (left == 0) break;
  }
  // Pawns: the slots in use that hold no other piece.
  const u16 pawnSlots = static_cast<u16>(((1u << pieceCount[By]) - 1) & ~nonPawnSlots[By]);
  if (pawnSlots != 0 && left != 0) {
    // Unrolled over the eight steps, so that every cell is read at a fixed
    // offset from one pointer and a step that is no candidate costs one
    // test.
    constexpr Piece pawn = static_cast<Piece>(By | kPawn);
    const Piece* behind = board + king - PawnForward(By);
    for (int i = 0; i < 8; ++i) {
      const int step = kKingSteps[i];
      if ((left & (1u << i)) && (behind[step - 1] == pawn || behind[step + 1] == pawn))
        attacked |= static_cast<u8>(1u << i);
    }
  }
  attacked &= candidates;
#ifdef QUINTAR_ASSERT
  for (int i = 0; i < 8; ++i) {
    if (candidates & (1u << i)) {
      QASSERT(((attacked >> i) & 1) ==
              IsSquareAttacked(static_cast<Square>(king + kKingSteps[i]), By));
    }
  }
#endif
  return attacked;
}

template u8 AttackedNeighbours<kWhite>(Square king, u8 candidates);
template u8 AttackedNeighbours<kBlack>(Square king, u8 candidates);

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
