// The values that make and unmake add up incrementally: material by piece
// code, the working piece-square tables, the castling incentive and the
// capture bonus, and the piece-square sums recomputed from them. The board
// owns them; the evaluation decides what they hold (eval/evalparams.h).
#pragma once

#include "board/types.h"

namespace quintar {

// Castling incentive before the configuration file sets one, and the capture
// bonus before the first search set-up.
constexpr int kDefaultCastlingIncentive = 80;
constexpr int kDefaultCaptureBonus = 1;

// Material by piece code (both colours), added to materialSum.
extern u16 pieceValue[128];
// Added to the castling side's piece-square sum by castling (half of it for
// the long side), and taken from the victim's sum with every capture.
extern int castlingIncentive;
extern int captureBonus;

// Working tables by [Color][Square], rebuilt before every search.
extern i16 pawnEvalTable[2][kSquareSlots], knightEvalTable[2][kSquareSlots],
    bishopEvalTable[2][kSquareSlots], rookEvalTable[2][kSquareSlots],
    queenEvalTable[2][kSquareSlots], kingEvalTable[2][kSquareSlots];

// Zero values and tables, the default incentive and bonus: the state at
// process start.
void ResetMaterialState();

// Zero values for every code.
void ClearPieceValues();
// The same value for the type's code of both colours.
void SetPieceValue(Piece type, int value);
void SetCastlingIncentive(int value);
void SetCaptureBonus(int value);

// Zeroes every working table.
void ClearWorkingTables();
// Writes one entry of the working table of a piece type and colour.
void SetWorkingValue(Piece type, Color color, Square square, i16 value);

// The working table of the piece's type; for a code without a type bit it
// prints the error line and returns a table of zeros.
const i16* GetEvalTable(Piece piece, Color color);

// Piece-square sums of both colours from their lists (16-bit); writes the
// empty line that marks every recomputation.
void RecomputePstSums();

}  // namespace quintar
