/*
 * Fills two groups of lookup tables: where pieces can go from each of the 64 squares, found by
 * stepping over the global board array, and the small codes that squeeze a move's squares, kind
 * and promotion piece into few bits. The target builder reads the board, so a piece left standing
 * there would cut rays short and vanish from knight and pawn-capture lists. The code builder reads
 * no board, and the two share no table, so either may run first. Both can be run again without a
 * reset.
 */
#include "board/geometry.h"

#include <cstring>

#include "board/position.h"

namespace quintar {

Square knightTargets[kSquareSlots][8];
// A ray has at most 7 targets, so each direction keeps at least one trailing 0 as its end mark.
Square bishopRays[kSquareSlots][4][13];
Square rookRays[kSquareSlots][4][14];
Square pawnPushTargets[2][kSquareSlots][2];
Square pawnCaptureTargets[2][kSquareSlots][2];

u8 squareToIndex64[kSquareSlots];
u16 index64ToSquare[64];
u8 kindToIndex[64];
u8 indexToKind[8];
u8 promotionToIndex[128];
u8 indexToPromotionType[4];

void ResetGeometryState() {
  std::memset(knightTargets, 0, sizeof knightTargets);
  std::memset(bishopRays, 0, sizeof bishopRays);
  std::memset(rookRays, 0, sizeof rookRays);
  std::memset(pawnPushTargets, 0, sizeof pawnPushTargets);
  std::memset(pawnCaptureTargets, 0, sizeof pawnCaptureTargets);
  std::memset(squareToIndex64, 0, sizeof squareToIndex64);
  std::memset(index64ToSquare, 0, sizeof index64ToSquare);
  std::memset(kindToIndex, 0, sizeof kindToIndex);
  std::memset(indexToKind, 0, sizeof indexToKind);
  std::memset(promotionToIndex, 0, sizeof promotionToIndex);
  std::memset(indexToPromotionType, 0, sizeof indexToPromotionType);
}

namespace {

// On the board exactly when the cell of an empty board holds 0.
bool OnBoard(int s) { return s > 0 && s < kBoardCells && board[s] == kEmpty; }

template <int kSlots>
void BuildRays(Square (*rays)[4][kSlots], const i16* directions) {
  // The size is spelled out because `rays` is a pointer here, and sizeof would give only the
  // pointer's size.
  std::memset(rays, 0, sizeof(Square) * kSquareSlots * 4 * kSlots);
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const int s = MakeSquare(file, rank);
      for (int k = 0; k < 4; ++k) {
        int n = 0;
        for (int t = s + directions[k]; OnBoard(t); t += directions[k]) {
          rays[s][k][n++] = static_cast<Square>(t);
        }
      }
    }
  }
}

}  // namespace

// Knight targets, bishop and rook rays, pawn pushes and pawn captures for
// every real square, in the order of the direction tables.
void BuildGeometry() {
  std::memset(knightTargets, 0, sizeof(knightTargets));
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const int s = MakeSquare(file, rank);
      int n = 0;
      for (i16 d : knightOffsets) {
        // Jumps off the board leave no gap: a knight on a1 gets two targets, then zeros.
        if (OnBoard(s + d)) knightTargets[s][n++] = static_cast<Square>(s + d);
      }
    }
  }
  BuildRays<13>(bishopRays, diagonalDirections);
  BuildRays<14>(rookRays, straightDirections);

  std::memset(pawnPushTargets, 0, sizeof(pawnPushTargets));
  std::memset(pawnCaptureTargets, 0, sizeof(pawnCaptureTargets));
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const int s = MakeSquare(file, rank);
      // The single step is filled on every rank, off the board included.
      pawnPushTargets[kWhite][s][0] = static_cast<Square>(s + kRankStep);
      // 0 means no double step. White on e2 gets e3 and e4, on e3 only e4. Occupied squares are
      // not considered.
      pawnPushTargets[kWhite][s][1] = rank == 2 ? static_cast<Square>(s + 2 * kRankStep) : 0;
      pawnPushTargets[kBlack][s][0] = static_cast<Square>(s - kRankStep);
      pawnPushTargets[kBlack][s][1] = rank == 7 ? static_cast<Square>(s - 2 * kRankStep) : 0;
      for (int i = 0; i < 2; ++i) {
        if (rank <= 7) {
          const int t = s + pawnCaptureDirections[kWhite][i];
          // Each slot belongs to one direction, so on an edge file slot 0 can be 0 while slot 1
          // holds a target.
          pawnCaptureTargets[kWhite][s][i] = OnBoard(t) ? static_cast<Square>(t) : 0;
        }
        if (rank >= 2) {
          const int t = s + pawnCaptureDirections[kBlack][i];
          pawnCaptureTargets[kBlack][s][i] = OnBoard(t) ? static_cast<Square>(t) : 0;
        }
      }
    }
  }
}

// The tables that pack squares, kinds and promotion pieces into the bits of
// a table entry, and their inverses.
void BuildCodeTables() {
  for (int i = 0; i < 128; ++i) {
    u8 index = 0;
    // Codes with none of the four piece bits also give 0, the knight's index, so the index means
    // something only for a promotion.
    if (i & kKnight) index = 0;
    else if (i & kBishop) index = 1;
    else if (i & kRook) index = 2;
    else if (i & kQueen) index = 3;
    promotionToIndex[i] = index;
  }
  indexToPromotionType[0] = kKnight;
  indexToPromotionType[1] = kBishop;
  indexToPromotionType[2] = kRook;
  indexToPromotionType[3] = kQueen;

  std::memset(squareToIndex64, 0, sizeof(squareToIndex64));
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      // Squares are numbered file by file: a1 is 0, a8 is 7, b1 is 8 and e4 is 8 * 4 + 3 = 35.
      // Cells off the board keep 0, the same as a1.
      const int index = 8 * (file - 1) + (rank - 1);
      squareToIndex64[MakeSquare(file, rank)] = static_cast<u8>(index);
      index64ToSquare[index] = MakeSquare(file, rank);
    }
  }

  // The position in this list is the packed 3-bit code, so reordering it changes the meaning of
  // entries already packed. Flag combinations not listed map to 0, like a quiet move.
  constexpr u8 kinds[8] = {kindQuiet,
                           kindDoubleStep,
                           kindCastleShort,
                           kindCastleLong,
                           kindEnPassant | kindCapture,
                           kindCapture,
                           kindPromotion,
                           kindPromotion | kindCapture};
  std::memset(kindToIndex, 0, sizeof(kindToIndex));
  for (u8 i = 0; i < 8; ++i) {
    kindToIndex[kinds[i]] = i;
    indexToKind[i] = kinds[i];
  }
}

}  // namespace quintar
