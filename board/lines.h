// What lies along the offset from one square to another, for the attack
// and pin tests of the board module, and a piece's pin looked up only as
// far as a move needs it.
#pragma once

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/types.h"

namespace quintar {

// What lies along the offset from one square to another, in three tables
// indexed by the offset plus kLineBias: the piece types that attack across
// it (pawns aside), the unit step that leads from the first square toward
// the second along a line (0 for a knight's jump), and the line's place in
// the king scan order (diagonal i: 2i, straight i: 2i + 1; the knight jump
// knightOffsets[j]: 8 + j). On the 16-column board every offset between
// two real squares names one line or jump, or none.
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

inline constexpr LineTables kLines = BuildLines();

// The own piece on `square` stands on a line from the king (a square next
// to it included): the only place where it can be pinned.
inline bool OnKingLine(Square king, Square square) {
  return king != 0 &&
         (kLines.attackers[kLineBias + square - king] & (kDiagonalSliders | kStraightSliders)) != 0;
}

// The pin of a piece as far as a move test needs it. `line` is the
// direction from the own king toward the piece when it stands on one of
// the king's lines (0 otherwise): a pin can only hold it along that line,
// so moves along the line are always allowed, and only a move across it
// needs to know whether the piece is pinned. While the pins are pending
// (FindChecksAfterMove) that is looked up for this piece alone, on the
// first move that needs it (the legal-move test's most common first
// piece, a pawn in front of its king, steps along the line and never
// does).
struct PinQuery {
  Square square;
  i16 line;
  i8 pinned;  // 1 pinned, 0 not, -1 not looked up yet

  bool Allows(int direction) {
    if (line == 0 || direction == line || direction == -line) return true;
    if (pinned < 0) pinned = SinglePinLine(square) != 0 ? 1 : 0;
    return pinned == 0;
  }
};

inline PinQuery QueryPin(Square s, Square king, bool pending) {
  if (!pending) {
    const i16 pin = pinDirection[s];
    return PinQuery{s, pin, static_cast<i8>(pin != 0 ? 1 : 0)};
  }
  // The step table has 0 for an offset that is no line (a knight's jump
  // included).
  const i16 line = king != 0 ? kLines.step[kLineBias + s - king] : 0;
  return PinQuery{s, line, -1};
}

}  // namespace quintar
