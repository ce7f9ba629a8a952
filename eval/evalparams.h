// Material values, the piece-square source and working tables, the scaling
// pass and the per-move evaluation set-up with its material flags.
#pragma once

#include "board/material.h"
#include "board/types.h"

namespace quintar {

// Configured material values (configuration file keys); the castling
// incentive that the move maker adds is in board/material.h.
extern int pawnValueSetting, knightValueSetting, bishopValueSetting, rookValueSetting,
    queenValueSetting, kingValueSetting;
extern int pawnValueEndgameSetting, knightValueEndgameSetting, bishopValueEndgameSetting,
    rookValueEndgameSetting, queenValueEndgameSetting, kingValueEndgameSetting;

// The phase of the game: 0 until the engine's turn finds both sides down to
// the endgame material, 1 from then on. Chooses the material values and
// piece-square sources.
extern int endgameFlag;
void SetEndgameFlag(int on);

// The configured value of a piece type in one phase (endgame 0 or 1), as
// the configuration file sets it.
int MaterialSetting(Piece type, int endgame);
void SetMaterialSetting(Piece type, int endgame, int value);
// The insufficient-material rule (use_insuf_draw) and the flag that makes
// the engine accept or offer a draw.
void SetInsufficientDrawRule(int on);
void SetDrawAcceptable(int on);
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

extern int bishopBonusFlag, bishopPairPlusFlag, rookBonusFlag;
extern int pawnValuesDoubled;
extern int whiteBareKing, whitePawnsOnly, blackBareKing, blackPawnsOnly;
extern int insufficientMaterial, drawAcceptable, futilePosition, insufDrawEnabled;

// Source piece-square tables (kSquareSlots entries each, only real squares matter);
// the scaling pass divides some of them in place.
extern i16 whitePawnSource[kSquareSlots], blackPawnSource[kSquareSlots];
extern i16 whitePawnEndgameSource[kSquareSlots], blackPawnEndgameSource[kSquareSlots];
extern i16 knightSource[kSquareSlots], kingSource[kSquareSlots];
extern i16 whiteBishopSource[kSquareSlots], blackBishopSource[kSquareSlots];
extern i16 whiteRookSource[kSquareSlots], blackRookSource[kSquareSlots];
extern i16 whiteQueenSource[kSquareSlots], blackQueenSource[kSquareSlots];

void SetupMaterialValues();
// One scaling pass (or `passes` of them) over the engine colour's sources;
// a position's set-up runs one for every piece it places.
void ScalePieceSquareSources(int passes = 1);
void PrepareEvaluation();
void BuildEvalTables();

// Puts every source table, setting and flag of this file, and the board's
// material values and working tables, back to their values at process
// start (for tests that run many games in one process).
void ResetEvaluationState();

}  // namespace quintar
