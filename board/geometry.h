// Precomputed board geometry: direction tables, per-square target lists and
// the code tables that pack moves into transposition-table entries.
#pragma once

#include "board/types.h"

namespace quintar {

// Direction tables; their order fixes the order of every target list.
constexpr i16 pawnCaptureDirections[2][2] = {{-kUpLeft, -kUpRight}, {kUpRight, kUpLeft}};
constexpr i16 knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
constexpr i16 diagonalDirections[4] = {kUpRight, kUpLeft, -kUpLeft, -kUpRight};
constexpr i16 straightDirections[4] = {kRankStep, -kRankStep, 1, -1};

// Target lists; 0 ends a list (a knight square with 8 targets has no 0).
extern Square knightTargets[kSquareSlots][8];
extern Square bishopRays[kSquareSlots][4][13];
extern Square rookRays[kSquareSlots][4][14];
extern Square pawnPushTargets[2][kSquareSlots][2];
extern Square pawnCaptureTargets[2][kSquareSlots][2];

// Code tables for the packed move of a table entry.
extern u8 squareToIndex64[kSquareSlots];
extern u16 index64ToSquare[64];
extern u8 kindToIndex[64];
extern u8 indexToKind[8];
extern u8 promotionToIndex[128];
extern u8 indexToPromotionType[4];

// Clears every table of this file, as at process start.
void ResetGeometryState();

// Builds the target lists; must run on an empty board (after ResetPosition),
// since a target is on the board exactly when its cell holds 0.
void BuildGeometry();

// Builds the six code tables.
void BuildCodeTables();

}  // namespace quintar
