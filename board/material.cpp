/*
 * Holds the numbers that MakeMove and UnmakeMove add to and subtract from the running sums, with
 * the setters that fill them. Writers and GetEvalTable pick a piece's table through the same
 * helper, so both agree on which one a code means. Changing a table or value leaves the sums
 * untouched; after new table entries, RecomputePstSums must run to bring pstSum back in line.
 */
#include "board/material.h"

#include <cstdio>
#include <cstring>

#include "board/console.h"
#include "board/position.h"

namespace quintar {

u16 pieceValue[128];
int castlingIncentive = kDefaultCastlingIncentive;
int captureBonus = kDefaultCaptureBonus;

i16 pawnEvalTable[2][kSquareSlots], knightEvalTable[2][kSquareSlots],
    bishopEvalTable[2][kSquareSlots], rookEvalTable[2][kSquareSlots],
    queenEvalTable[2][kSquareSlots], kingEvalTable[2][kSquareSlots];

namespace {

const i16 kZeroTable[kSquareSlots] = {};

// The colour bit in the code is ignored, as `color` alone picks the half. The first type bit found
// wins, an order that EvalTableOf in makemove.cpp relies on.
i16* MutableTable(Piece type, Color color) {
  if (type & kPawn) return pawnEvalTable[color];
  if (type & kKnight) return knightEvalTable[color];
  if (type & kBishop) return bishopEvalTable[color];
  if (type & kRook) return rookEvalTable[color];
  if (type & kQueen) return queenEvalTable[color];
  if (type & kKing) return kingEvalTable[color];
  return nullptr;
}

}  // namespace

void ResetMaterialState() {
  ClearPieceValues();
  castlingIncentive = kDefaultCastlingIncentive;
  captureBonus = kDefaultCaptureBonus;
  ClearWorkingTables();
}

void ClearPieceValues() { std::memset(pieceValue, 0, sizeof pieceValue); }

// Stored as 16 bits unsigned, so a negative value wraps: -1 would count as 65535 in materialSum.
void SetPieceValue(Piece type, int value) {
  pieceValue[kBlack | type] = static_cast<u16>(value);
  pieceValue[kWhite | type] = static_cast<u16>(value);
}

void SetCastlingIncentive(int value) { castlingIncentive = value; }

void SetCaptureBonus(int value) { captureBonus = value; }

void ClearWorkingTables() {
  std::memset(pawnEvalTable, 0, sizeof(pawnEvalTable));
  std::memset(knightEvalTable, 0, sizeof(knightEvalTable));
  std::memset(bishopEvalTable, 0, sizeof(bishopEvalTable));
  std::memset(rookEvalTable, 0, sizeof(rookEvalTable));
  std::memset(queenEvalTable, 0, sizeof(queenEvalTable));
  std::memset(kingEvalTable, 0, sizeof(kingEvalTable));
}

// A type without a type bit is ignored silently, unlike in GetEvalTable.
void SetWorkingValue(Piece type, Color color, Square square, i16 value) {
  if (i16* table = MutableTable(type, color)) table[square] = value;
}

const i16* GetEvalTable(Piece piece, Color color) {
  if (const i16* table = MutableTable(piece, color)) return table;
  Print("ERROR: wrong piece %d in GetEvalTable\n", piece);
  return kZeroTable;
}

// Counts table entries alone, so incentives and bonuses added by earlier moves drop out: a side
// that castled short at 80 loses those 80.
void RecomputePstSums() {
  i16 sum = 0;
  for (int i = 0; i < pieceCount[kWhite]; ++i) {
    const PieceEntry& e = pieceList[kWhite][i];
    sum = static_cast<i16>(sum + GetEvalTable(e.piece, kWhite)[e.square]);
  }
  pstSum[kWhite] = sum;
  Print("\n");
  sum = 0;
  for (int i = 0; i < pieceCount[kBlack]; ++i) {
    const PieceEntry& e = pieceList[kBlack][i];
    sum = static_cast<i16>(sum + GetEvalTable(e.piece, kBlack)[e.square]);
  }
  pstSum[kBlack] = sum;
}

}  // namespace quintar
