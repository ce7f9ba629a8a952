// The per-move evaluation set-up: the material flags PrepareEvaluation
// finds in a position and the piece values SetupMaterialValues derives from
// them, for one position per rule.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/position.h"
#include "eval/evalparams.h"
#include "tests/support.h"

namespace quintar {
namespace {

struct MaterialCase {
  const char* name;
  const char* fen;
  Color engine;
  int endgame;    // endgameFlag before the set-up
  int insufDraw;  // use_insuf_draw
  // Flags after PrepareEvaluation.
  int whiteBare, whitePawns, blackBare, blackPawns;
  int bishopBonus, bishopPairPlus, rookBonus, pawnsDoubled;
  int insufficient, drawOk;
  // pieceValue of pawn, knight, bishop, rook, queen, king (both colours).
  int values[6];
};

std::ostream& operator<<(std::ostream& out, const MaterialCase& c) { return out << c.name; }

// Defaults: pawn 80, knight 325, bishop 325 (+20, +30 with the pair plus),
// rook 500 (+20), queen 975, king 3200, in both phases.
const MaterialCase kCases[] = {
    {"start_position_keeps_the_bishop_bonus", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     kWhite, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, {80, 325, 345, 500, 975, 3200}},
    {"a_queen_down_with_both_bishops_and_rooks", "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
     kBlack, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, {80, 325, 355, 520, 975, 3200}},
    {"a_bishop_down_with_both_rooks", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1",
     kWhite, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, {80, 325, 325, 520, 975, 3200}},
    {"a_rook_down_keeps_the_bishop_bonus", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w Kkq - 0 1",
     kWhite, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, {80, 325, 345, 500, 975, 3200}},
    {"the_last_pawn_doubles_both_pawn_values", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
     kWhite, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, {160, 325, 325, 500, 975, 3200}},
    {"the_endgame_takes_the_doubled_endgame_value", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1",
     kBlack, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, {160, 325, 325, 500, 975, 3200}},
    {"two_pawns_are_not_doubled", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1",
     kWhite, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, {80, 325, 325, 500, 975, 3200}},
    {"bare_kings_in_the_endgame_are_insufficient", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
     kWhite, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, {80, 325, 325, 500, 975, 3200}},
    {"bare_kings_before_the_endgame_are_not", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
     kWhite, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, {80, 325, 325, 500, 975, 3200}},
    {"bare_kings_without_use_insuf_draw_are_not", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
     kWhite, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, {80, 325, 325, 500, 975, 3200}},
    {"a_lone_bishop_is_insufficient", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
     kWhite, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, {80, 325, 325, 500, 975, 3200}},
    {"a_lone_knight_is_insufficient", "4k3/8/8/8/8/8/8/4Kn2 w - - 0 1",
     kWhite, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, {80, 325, 325, 500, 975, 3200}},
    {"a_lone_rook_is_not", "4k3/8/8/8/8/8/8/4K2r w - - 0 1",
     kWhite, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, {80, 325, 325, 500, 975, 3200}},
    {"white_rook_against_black_bishop_is_drawish", "4k3/8/8/3b4/8/8/8/3RK3 w - - 0 1",
     kWhite, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, {80, 325, 325, 500, 975, 3200}},
    {"black_rook_against_white_bishop_is_not", "3rk3/8/8/3B4/8/8/8/4K3 w - - 0 1",
     kWhite, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {80, 325, 325, 500, 975, 3200}},
    {"rook_against_rook_is_drawish", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1",
     kBlack, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, {80, 325, 325, 500, 975, 3200}},
    {"knight_against_knight_is_drawish", "4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1",
     kWhite, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, {80, 325, 325, 500, 975, 3200}},
    {"two_knights_of_one_side_are_drawish", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",
     kWhite, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, {80, 325, 325, 500, 975, 3200}},
    {"rook_and_pawn_are_not_drawish", "4k3/8/8/8/8/8/4P3/3RK3 w - - 0 1",
     kWhite, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, {160, 325, 325, 500, 975, 3200}},
};

class MaterialSetUp : public testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialSetUp, FlagsAndPieceValues) {
  const MaterialCase& c = GetParam();
  test::LoadFen(c.fen);
  engineColor = c.engine;
  endgameFlag = c.endgame;
  insufDrawEnabled = c.insufDraw;
  PrepareEvaluation();

  EXPECT_EQ(whiteBareKing, c.whiteBare);
  EXPECT_EQ(whitePawnsOnly, c.whitePawns);
  EXPECT_EQ(blackBareKing, c.blackBare);
  EXPECT_EQ(blackPawnsOnly, c.blackPawns);
  EXPECT_EQ(bishopBonusFlag, c.bishopBonus);
  EXPECT_EQ(bishopPairPlusFlag, c.bishopPairPlus);
  EXPECT_EQ(rookBonusFlag, c.rookBonus);
  EXPECT_EQ(pawnValuesDoubled, c.pawnsDoubled);
  EXPECT_EQ(insufficientMaterial, c.insufficient);
  EXPECT_EQ(drawAcceptable, c.drawOk);
  EXPECT_EQ(futilePosition, c.drawOk);
  EXPECT_EQ(captureBonus, 40);
  const Piece types[6] = {kPawn, kKnight, kBishop, kRook, kQueen, kKing};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pieceValue[types[i]], c.values[i]) << "type " << int{types[i]};
    EXPECT_EQ(pieceValue[types[i] | kWhiteBit], c.values[i]) << "type " << int{types[i]};
  }
  endgameFlag = 0;
}

std::string CaseName(const testing::TestParamInfo<MaterialCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Positions, MaterialSetUp, testing::ValuesIn(kCases), CaseName);

// The doubling happens once per process; the flags found stay set when the
// material changes again, and SetupMaterialValues follows them.
TEST(MaterialSetUp, FlagsAndTheDoublingPersistAcrossSetUps) {
  test::LoadFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  engineColor = kWhite;
  PrepareEvaluation();
  ASSERT_EQ(pawnValueSetting, 160);
  PrepareEvaluation();
  EXPECT_EQ(pawnValueSetting, 160);
  EXPECT_EQ(pawnValueEndgameSetting, 160);
  EXPECT_EQ(blackBareKing, 1);

  // Material comes back without a new reading of the settings: the pawn
  // value stays doubled, the bare-king flag stays set.
  bishopBonusFlag = 1;
  bishopPairPlusFlag = 1;
  rookBonusFlag = 1;
  SetupMaterialValues();
  EXPECT_EQ(pieceValue[kPawn], 160);
  EXPECT_EQ(pieceValue[kBishop], 355);
  EXPECT_EQ(pieceValue[kRook], 520);
  EXPECT_EQ(blackBareKing, 1);
}

}  // namespace
}  // namespace quintar
