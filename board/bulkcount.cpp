#include "board/bulkcount.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "board/attacks.h"
#include "board/generation.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "board/position.h"

namespace quintar {

namespace {

// The count works on 64-bit square sets built for it from the board: a set
// of targets is counted at once, where the mailbox generators visit every
// target square. Bit 0 is a1, bit 7 h1, bit 63 h8 (rank by rank).
constexpr int BitIndex(int square) { return 8 * ((square >> 4) - 2) + (square & 15) - 1; }

// Directions of the rays, as mailbox steps; the first four raise the bit
// index, the last four lower it.
constexpr int kRayNorth = 0, kRayNorthEast = 1, kRayNorthWest = 2, kRayEast = 3;
constexpr int kRaySouth = 4, kRaySouthWest = 5, kRaySouthEast = 6, kRayWest = 7;
constexpr int kRaySteps[8] = {kRankStep, kUpRight, kUpLeft, 1, -kRankStep, -kUpRight, -kUpLeft, -1};

struct BitTables {
  u64 squareBit[kSquareSlots];  // 0 for a cell that is no real square
  u8 index[kSquareSlots];
  u64 knight[64];
  u64 king[64];
  u64 ray[8][64];  // the squares along a direction, the start excluded
  // The rays along the diagonals, and along the rank and file.
  u64 diagonalLines[64];
  u64 straightLines[64];
};

constexpr BitTables BuildBitTables() {
  BitTables t{};
  for (int s = 0; s < kSquareSlots; ++s) {
    if (!IsRealSquare(s)) continue;
    const int i = BitIndex(s);
    t.squareBit[s] = u64{1} << i;
    t.index[s] = static_cast<u8>(i);
    for (const i16 jump : knightOffsets) {
      if (IsRealSquare(s + jump)) t.knight[i] |= u64{1} << BitIndex(s + jump);
    }
    for (int d = 0; d < 8; ++d) {
      if (IsRealSquare(s + kRaySteps[d])) t.king[i] |= u64{1} << BitIndex(s + kRaySteps[d]);
      for (int r = s + kRaySteps[d]; IsRealSquare(r); r += kRaySteps[d]) {
        t.ray[d][i] |= u64{1} << BitIndex(r);
      }
      const bool diagonal =
          d == kRayNorthEast || d == kRayNorthWest || d == kRaySouthWest || d == kRaySouthEast;
      (diagonal ? t.diagonalLines[i] : t.straightLines[i]) |= t.ray[d][i];
    }
  }
  return t;
}

inline constexpr BitTables kBits = BuildBitTables();

constexpr u64 kFileA = 0x0101010101010101ull;
constexpr u64 kFileH = 0x8080808080808080ull;

// The squares of a ray up to and including the first occupied one. Rising
// rays meet their first piece at the lowest bit, falling ones at the
// highest; the guard bit (h8, a1) has an empty ray in those directions, so
// a ray without any piece is kept whole without a test.
template <int kDirection>
inline u64 RayTargets(int index, u64 occupied) {
  const u64 ray = kBits.ray[kDirection][index];
  if constexpr (kDirection < kRaySouth) {
    const int blocker = std::countr_zero((ray & occupied) | (u64{1} << 63));
    return ray ^ kBits.ray[kDirection][blocker];
  } else {
    const int blocker = 63 - std::countl_zero((ray & occupied) | 1);
    return ray ^ kBits.ray[kDirection][blocker];
  }
}

// The squares a bishop or a rook on `index` reaches.
inline u64 DiagonalTargets(int index, u64 occupied) {
  return RayTargets<kRayNorthEast>(index, occupied) | RayTargets<kRayNorthWest>(index, occupied) |
         RayTargets<kRaySouthWest>(index, occupied) | RayTargets<kRaySouthEast>(index, occupied);
}
inline u64 StraightTargets(int index, u64 occupied) {
  return RayTargets<kRayNorth>(index, occupied) | RayTargets<kRayEast>(index, occupied) |
         RayTargets<kRaySouth>(index, occupied) | RayTargets<kRayWest>(index, occupied);
}

// Number of squares in a set: with kPopcount the processor's instruction
// (the count is built twice, once for processors that have it), otherwise
// by adding bits in parallel (the portable build's library fallback is a
// call).
template <bool kPopcount>
inline int CountSquares(u64 x) {
  if constexpr (kPopcount) return __builtin_popcountll(x);
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The low bit of each byte of a word, and the low seven.
constexpr u64 kLowBits = 0x0101010101010101ull;
constexpr u64 kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The low bits of the eight bytes of x (all its other bits 0) as one byte,
// byte i giving bit i: the multiplication adds a shifted copy of x for
// every byte, and only one copy of each bit lands in the top byte, with no
// carry from below.
constexpr u64 GatherLowBits(u64 x) { return (x * 0x0102040810204080ull) >> 56; }

// A set moved one rank toward side S's promotion.
template <Color S>
constexpr u64 Forward(u64 set, int bits) {
  return S == kWhite ? set << bits : set >> bits;
}

// Of the squares `targets`, those that a piece of the side opposite to S
// attacks, S not in check: then no enemy slider reaches the own king, so
// the king hides no square behind it and stays in `occupied`. A slider is
// followed along its lines only when one of them crosses a target.
template <Color S>
inline u64 AttackedAmong(u64 targets, u64 occupied, u64 enemyPawns) {
  constexpr Color O = S == kWhite ? kBlack : kWhite;
  u64 attacked = S == kWhite ? ((enemyPawns & ~kFileH) >> 7) | ((enemyPawns & ~kFileA) >> 9)
                             : ((enemyPawns & ~kFileA) << 7) | ((enemyPawns & ~kFileH) << 9);
  attacked &= targets;
  const PieceEntry* const enemies = pieceList[O];
  for (u16 slots = nonPawnSlots[O]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const u64 left = targets & ~attacked;
    if (left == 0) break;
    const PieceEntry& entry = enemies[std::countr_zero(slots)];
    const int index = kBits.index[entry.square];
    const Piece p = entry.piece;
    if (p & kKnight) {
      attacked |= kBits.knight[index] & targets;
    } else if (p & kKing) {
      attacked |= kBits.king[index] & targets;
    } else {
      if ((p & kDiagonalSliders) && (kBits.diagonalLines[index] & left))
        attacked |= DiagonalTargets(index, occupied) & targets;
      if ((p & kStraightSliders) && (kBits.straightLines[index] & left))
        attacked |= StraightTargets(index, occupied) & targets;
    }
  }
  return attacked & targets;
}

// The legal moves of side S, to move and not in check, with the pins
// complete: the same number the full generator writes. Always inlined, so
// that the popcount variant has the instruction throughout.
template <Color S, bool kPopcount>
[[gnu::always_inline]] inline int CountMoves() {
  constexpr u64 kThirdRank = S == kWhite ? 0x0000000000FF0000ull : 0x0000FF0000000000ull;
  constexpr u64 kLastRank = S == kWhite ? 0xFF00000000000000ull : 0x00000000000000FFull;
  // The castling rights and the squares between king and rook (f1 g1;
  // b1 c1 d1).
  constexpr u8 kShortRight = S == kWhite ? kWhiteShortRight : kBlackShortRight;
  constexpr u8 kLongRight = S == kWhite ? kWhiteLongRight : kBlackLongRight;
  constexpr u64 kShortPath = S == kWhite ? 0x60ull : 0x60ull << 56;
  constexpr u64 kLongPath = S == kWhite ? 0x0Eull : 0x0Eull << 56;
  // b1, which the rook crosses: it may be attacked.
  constexpr u64 kLongRookSide = S == kWhite ? 0x02ull : 0x02ull << 56;

  // The sets are read off the board one rank (eight cells) at a time: a
  // piece code is nonzero, odd for White, and has kPawn (2) set for a pawn.
  u64 occupied = 0;
  u64 white = 0;
  u64 allPawns = 0;
  for (int rank = 0; rank < 8; ++rank) {
    u64 cells;
    std::memcpy(&cells, &board[MakeSquare(1, rank + 1)], sizeof cells);
    const u64 nonzero = ((((cells & kLow7) + kLow7) | cells) >> 7) & kLowBits;
    occupied |= GatherLowBits(nonzero) << (8 * rank);
    white |= GatherLowBits(cells & kLowBits) << (8 * rank);
    allPawns |= GatherLowBits((cells >> 1) & kLowBits) << (8 * rank);
  }
  const u64 own = S == kWhite ? white : occupied & ~white;
  const u64 enemy = occupied & ~own;
  u64 pawns = allPawns & own;
  const PieceEntry* const list = pieceList[S];
  const u64 open = ~own;

  // Pinned pieces are rare: they are counted by the mailbox building
  // blocks, which follow the pin lines.
  int pinnedCount = 0;
  const Square* const pinnedSquares = PinnedSquares(&pinnedCount);
  u64 pinned = 0;
  for (int i = 0; i < pinnedCount; ++i) pinned |= kBits.squareBit[pinnedSquares[i]];

  int count = 0;
  for (u16 slots = nonPawnSlots[S]; slots != 0; slots &= static_cast<u16>(slots - 1)) {
    const PieceEntry& entry = list[std::countr_zero(slots)];
    const Square from = entry.square;
    const Piece piece = entry.piece;
    if (piece & kKing) {
      // The steps onto squares no own piece holds, and castling with the
      // squares between king and rook empty, are tested for attacks all at
      // once; most kings have neither, and need no test.
      const u8 rights = castlingHistory[ply];
      const bool shortOpen = (rights & kShortRight) && (occupied & kShortPath) == 0;
      const bool longOpen = (rights & kLongRight) && (occupied & kLongPath) == 0;
      const u64 steps = kBits.king[kBits.index[from]] & open;
      const u64 targets =
          steps | (shortOpen ? kShortPath : 0) | (longOpen ? kLongPath & ~kLongRookSide : 0);
      if (targets != 0) {
        const u64 attacked = AttackedAmong<S>(targets, occupied, allPawns & enemy);
        count += CountSquares<kPopcount>(steps & ~attacked);
        if (shortOpen && (attacked & kShortPath) == 0) ++count;
        if (longOpen && (attacked & kLongPath) == 0) ++count;
      }
      continue;
    }
    if (kBits.squareBit[from] & pinned) {
      // A pinned knight has no move.
      if (!(piece & kKnight)) {
        count += generation::SliderMoves<S, false>(from, piece, generation::MoveCount{0}).n;
      }
      continue;
    }
    const int index = kBits.index[from];
    u64 targets;
    if (piece & kKnight) {
      targets = kBits.knight[index];
    } else {
      targets = 0;
      if (piece & kDiagonalSliders) targets |= DiagonalTargets(index, occupied);
      if (piece & kStraightSliders) targets |= StraightTargets(index, occupied);
    }
    count += CountSquares<kPopcount>(targets & open);
  }

  // The pawns that are not pinned, all at once: single and double steps
  // onto empty squares, captures toward either file; a move onto the last
  // rank counts four times (the promotions).
  const Square ep = epSquareHistory[ply];
  if (pawns & pinned) {
    for (int i = 0; i < pinnedCount; ++i) {
      const Square from = pinnedSquares[i];
      if (!(board[from] & kPawn)) continue;
      const i16 pin = pinDirection[from];
      generation::MoveCount n{0};
      n = generation::PawnSteps<S, false>(from, pin, n);
      n = generation::PawnCaptures<S>(from, pin, ep, n);
      count += n.n;
    }
    pawns &= ~pinned;
  }
  const u64 steps = Forward<S>(pawns, 8) & ~occupied;
  const u64 doubleSteps = Forward<S>(steps & kThirdRank, 8) & ~occupied;
  // Toward the a-file and toward the h-file, seen from White.
  const u64 capturesWest = Forward<S>(pawns & ~kFileA, S == kWhite ? 7 : 9) & enemy;
  const u64 capturesEast = Forward<S>(pawns & ~kFileH, S == kWhite ? 9 : 7) & enemy;
  count += CountSquares<kPopcount>(steps | doubleSteps) + CountSquares<kPopcount>(capturesWest) +
           CountSquares<kPopcount>(capturesEast);
  if ((steps | capturesWest | capturesEast) & kLastRank) {
    count += 3 * (CountSquares<kPopcount>(steps & kLastRank) +
                  CountSquares<kPopcount>(capturesWest & kLastRank) +
                  CountSquares<kPopcount>(capturesEast & kLastRank));
  }
  // En passant, by a pawn beside the one that has just stepped twice.
  if (ep != kNoEpSquare) {
    const Square victim = static_cast<Square>(ep - PawnForward(S));
    for (const Square from : {static_cast<Square>(victim + 1), static_cast<Square>(victim - 1)}) {
      if (board[from] == (S | kPawn) && !(kBits.squareBit[from] & pinned) &&
          EnPassantIsLegal(from, ep))
        ++count;
    }
  }
  return count;
}

#if defined(__x86_64__) || defined(__i386__)
#define QUINTAR_POPCOUNT_TARGET 1
// The count with the popcount instruction, for the processors that have it
// (nearly every x86-64 one): a set's size in one instruction instead of a
// dozen.
[[gnu::target("popcnt")]] int CountMovesWithPopcount() {
  return sideToMove == kWhite ? CountMoves<kWhite, true>() : CountMoves<kBlack, true>();
}

const bool hasPopcount = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

}  // namespace

int CountMovesOutOfCheck() {
#ifdef QUINTAR_POPCOUNT_TARGET
  if (hasPopcount) return CountMovesWithPopcount();
#endif
  return CountMovesOutOfCheckPortable();
}

int CountMovesOutOfCheckPortable() {
  return sideToMove == kWhite ? CountMoves<kWhite, false>() : CountMoves<kBlack, false>();
}

}  // namespace quintar
