// Shared vocabulary of the engine: integer widths, squares, piece codes,
// colours, the move record and the score constants.
#pragma once

#include <cstdint>

namespace quintar {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// A square indexes the 16 x 12 mailbox: file (1..8) + 16 * (rank + 1).
using Square = u16;

// Cells of the mailbox, and the slots of a table by square: every square up
// to h8 (152).
constexpr int kBoardCells = 192;
constexpr int kSquareSlots = 153;

// Steps between squares, seen from White: one rank up is +16, one file to
// the right +1; the diagonals are 15 and 17 (and their negatives).
constexpr int kRankStep = 16;
constexpr int kUpLeft = 15;
constexpr int kUpRight = 17;

// A piece is a bit set: colour bit, one type bit, or the border code.
using Piece = u8;
// 1 is White, 0 is Black; the opponent of c is !c.
using Color = u8;

constexpr Color kBlack = 0;
constexpr Color kWhite = 1;

// The step of a pawn of `side` toward promotion.
constexpr int PawnForward(Color side) { return side == kWhite ? kRankStep : -kRankStep; }

constexpr Piece kEmpty = 0x00;
constexpr Piece kWhiteBit = 0x01;
constexpr Piece kPawn = 0x02;
constexpr Piece kKnight = 0x04;
constexpr Piece kBishop = 0x08;
constexpr Piece kRook = 0x10;
constexpr Piece kQueen = 0x20;
constexpr Piece kKing = 0x40;
constexpr Piece kBorder = 0x80;
constexpr Piece kDiagonalSliders = kBishop | kQueen;  // 0x28
constexpr Piece kStraightSliders = kRook | kQueen;    // 0x30

// Move kinds; the generators produce exactly the combinations named here.
constexpr u8 kindQuiet = 0x00;
constexpr u8 kindDoubleStep = 0x01;
constexpr u8 kindCastleShort = 0x02;
constexpr u8 kindCastleLong = 0x04;
constexpr u8 kindEnPassant = 0x08;  // always together with kindCapture
constexpr u8 kindCapture = 0x10;
constexpr u8 kindPromotion = 0x20;

// Castling-right bits of castlingHistory.
constexpr u8 kWhiteShortRight = 1;
constexpr u8 kWhiteLongRight = 2;
constexpr u8 kBlackShortRight = 4;
constexpr u8 kBlackLongRight = 8;

constexpr Square kNoSquare = 0;
// epSquareHistory holds 1 when there is no en-passant square.
constexpr Square kNoEpSquare = 1;

struct Move {
  u16 from;
  u16 to;
  u8 captured;
  u8 promotion;
  u8 kind;
};

struct PieceEntry {
  u16 square;
  u8 piece;
};

// A 64-bit Zobrist key kept as two 32-bit halves, combined half by half.
struct HashKey {
  u32 low;
  u32 high;
};

// Score constants (side to move's point of view, signed 16-bit).
constexpr i16 kInfinity = 16000;          // open window bound, stopped search
constexpr i16 kInCheckSentinel = -16000;  // evaluation in check with a move left
constexpr i16 kMateValue = 10000;         // mate at distance d scores d - 10000
constexpr i16 kHopelessScore = -9900;     // at or below: the position is lost
constexpr i16 kTtScoreBias = 16000;       // stored score bias in the table
// A score the engine's turn reads as mate: at or below -kAnnouncedMate the
// engine is mated; exactly kAnnouncedMate it announces its own mate.
constexpr i16 kAnnouncedMate = 9999;

// Bound flags of a stored score (transposition table, evaluation).
constexpr u8 kTtFlagNone = 0;
constexpr u8 kTtFlagExact = 1;
constexpr u8 kTtFlagUpper = 2;
constexpr u8 kTtFlagLower = 3;

constexpr bool SameMove(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.captured == b.captured &&
         a.promotion == b.promotion && a.kind == b.kind;
}

constexpr bool SameKey(const HashKey& a, const HashKey& b) {
  return a.low == b.low && a.high == b.high;
}

// A real piece of the colour opposite to `side` (not empty, not border).
constexpr bool IsEnemyPiece(Piece p, Color side) {
  return p != kEmpty && p != kBorder && (p & kWhiteBit) != side;
}

// A piece pinned along `pin` (0 when not pinned) may move along `direction`.
constexpr bool PinAllowsLine(int pin, int direction) {
  return pin == 0 || pin == direction || pin == -direction;
}

constexpr Square MakeSquare(int file, int rank) {
  return static_cast<Square>(file + 16 * (rank + 1));
}
constexpr int FileOf(Square s) { return s & 15; }
constexpr int RankOf(Square s) { return (s >> 4) - 1; }
constexpr bool IsRealSquare(int s) {
  return s >= 0 && s < kSquareSlots && (s & 15) >= 1 && (s & 15) <= 8 && (s >> 4) >= 2 &&
         (s >> 4) <= 9;
}

// Squares the engine names by hand (castling, rook corners).
constexpr Square kA1 = MakeSquare(1, 1), kB1 = MakeSquare(2, 1), kC1 = MakeSquare(3, 1),
                 kD1 = MakeSquare(4, 1), kE1 = MakeSquare(5, 1), kF1 = MakeSquare(6, 1),
                 kG1 = MakeSquare(7, 1), kH1 = MakeSquare(8, 1);
constexpr Square kA8 = MakeSquare(1, 8), kB8 = MakeSquare(2, 8), kC8 = MakeSquare(3, 8),
                 kD8 = MakeSquare(4, 8), kE8 = MakeSquare(5, 8), kF8 = MakeSquare(6, 8),
                 kG8 = MakeSquare(7, 8), kH8 = MakeSquare(8, 8);

}  // namespace quintar
