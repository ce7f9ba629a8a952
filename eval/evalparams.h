// Material values, the piece-square source and working tables, the scaling
// pass and the per-move evaluation set-up with its material flags.
#pragma once

#include "board/types.h"

namespace quintar {

// Configured material values (configuration file keys) and the castling
// incentive that the move maker adds for castling.
extern int pawnValueSetting, knightValueSetting, bishopValueSetting, rookValueSetting,
    queenValueSetting, kingValueSetting;
extern int pawnValueEndgameSetting, knightValueEndgameSetting, bishopValueEndgameSetting,
    rookValueEndgameSetting, queenValueEndgameSetting, kingValueEndgameSetting;
extern int castlingIncentive;

// The ranges the configuration may give these settings. A side has at most
// 15 pieces besides its king, so with values up to kMaxPieceValue (bonuses
// included) no material or piece-square sum, and no score built from
// them, leaves its 16-bit type; the kings cancel out of every balance.
constexpr int kMinPawnValue = 1;  // the scaling pass divides by 1000 / pawn
constexpr int kMaxPawnValue = 1000;
constexpr int kMinPieceValue = 0;
constexpr int kMaxPieceValue = 2000;
constexpr int kMinKingValue = 0;
constexpr int kMaxKingValue = 10000;
constexpr int kMinCastlingIncentive = -1000;
constexpr int kMaxCastlingIncentive = 1000;

extern u16 pieceValue[128];
extern int captureBonus;
extern int bishopBonusFlag, bishopPairPlusFlag, rookBonusFlag;
extern int pawnValuesDoubled;
extern int whiteBareKing, whitePawnsOnly, blackBareKing, blackPawnsOnly;
extern int insufficientMaterial, drawAcceptable, futilePosition, insufDrawEnabled;

// Source piece-square tables (153 entries each, only real squares matter);
// the scaling pass divides some of them in place.
extern i16 whitePawnSource[153], blackPawnSource[153];
extern i16 whitePawnEndgameSource[153], blackPawnEndgameSource[153];
extern i16 knightSource[153], kingSource[153];
extern i16 whiteBishopSource[153], blackBishopSource[153];
extern i16 whiteRookSource[153], blackRookSource[153];
extern i16 whiteQueenSource[153], blackQueenSource[153];

// Working tables by [Color][Square], rebuilt before every search.
extern i16 pawnEvalTable[2][153], knightEvalTable[2][153], bishopEvalTable[2][153],
    rookEvalTable[2][153], queenEvalTable[2][153], kingEvalTable[2][153];

// The working table of the piece's type; for a code without a type bit it
// prints the error line and returns a table of zeros.
const i16* GetEvalTable(Piece piece, Color color);

void SetupMaterialValues();
void ScalePieceSquareSources();
void PrepareEvaluation();
void BuildEvalTables();
void RecomputePstSums();

// Puts every source table, setting and flag of this file back to its value
// at process start (for tests that run many games in one process).
void ResetEvaluationState();

}  // namespace quintar
