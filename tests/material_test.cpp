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

// Conditions before the set-up.
constexpr int kEndgame = 1;       // endgameFlag
// Conditions are a bit mask joined with |, and FlagsAndPieceValues tests each bit on its own. The
// three bare-king cases share one position and differ just here: 1 | 2 = 3 expects kInsufficient,
// while 1 or 2 alone does not.
constexpr int kUseInsufDraw = 2;  // insufDrawEnabled (use_insuf_draw)

// Flags expected after it.
constexpr int kWhiteBare = 1 << 0;
// These bits are numbered apart from the conditions, so this one has the same value, 2, as
// kUseInsufDraw. A constant put in the wrong field of a case would still compile and would test
// something else.
constexpr int kWhitePawnsOnly = 1 << 1;
constexpr int kBlackBare = 1 << 2;
constexpr int kBlackPawnsOnly = 1 << 3;
constexpr int kBishopBonus = 1 << 4;
constexpr int kBishopPairPlus = 1 << 5;
constexpr int kRookBonus = 1 << 6;
constexpr int kPawnsDoubled = 1 << 7;
constexpr int kInsufficient = 1 << 8;
constexpr int kDrawAcceptable = 1 << 9;  // with futilePosition

// The cases fill this aggregate by position, so a new or moved field means changing every row. The
// neighbouring ints would swap without a compile error.
struct MaterialCase {
  const char* name;
  const char* fen;
  // Set apart from the side to move in the FEN: the rook against rook case has White to move and
  // the engine playing Black.
  Color engine;
  int conditions;
  // The complete expected set: a bit left out is checked to be 0, so a flag that turns up
  // unexpectedly fails the case too.
  int flags;
  // pieceValue of pawns, bishops and rooks (knights, queens and kings keep
  // 325, 975 and 3200 in every case here).
  int pawn, bishop, rook;
};

// GoogleTest finds this operator through the type's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const MaterialCase& c) { return out << c.name; }

// Defaults: pawn 80, knight 325, bishop 325 (+20, +30 with the pair plus),
// rook 500 (+20), queen 975, king 3200, in both phases.
const MaterialCase kCases[] = {
    {"start_position_keeps_the_bishop_bonus",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kWhite, 0, kBishopBonus, 80, 345,
     500},
    {"a_queen_down_with_both_bishops_and_rooks",
     "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", kBlack, 0,
     kBishopBonus | kBishopPairPlus | kRookBonus, 80, 355, 520},
    {"a_bishop_down_with_both_rooks", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1",
     kWhite, 0, kRookBonus, 80, 325, 520},
    {"a_rook_down_keeps_the_bishop_bonus",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w Kkq - 0 1", kWhite, 0, kBishopBonus, 80, 345,
     500},
    {"the_last_pawn_doubles_both_pawn_values", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", kWhite,
     kUseInsufDraw, kWhitePawnsOnly | kBlackBare | kPawnsDoubled, 160, 325, 500},
    {"the_endgame_takes_the_doubled_endgame_value", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", kBlack,
     kEndgame | kUseInsufDraw, kWhiteBare | kBlackPawnsOnly | kPawnsDoubled, 160, 325, 500},
    {"two_pawns_are_not_doubled", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kWhitePawnsOnly | kBlackPawnsOnly, 80, 325, 500},
    {"bare_kings_in_the_endgame_are_insufficient", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kWhiteBare | kBlackBare | kInsufficient, 80, 325, 500},
    {"bare_kings_before_the_endgame_are_not", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", kWhite,
     kUseInsufDraw, kWhiteBare | kBlackBare, 80, 325, 500},
    {"bare_kings_without_use_insuf_draw_are_not", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", kWhite, kEndgame,
     kWhiteBare | kBlackBare, 80, 325, 500},
    {"a_lone_bishop_is_insufficient", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kBlackBare | kInsufficient, 80, 325, 500},
    {"a_lone_knight_is_insufficient", "4k3/8/8/8/8/8/8/4Kn2 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kWhiteBare | kInsufficient, 80, 325, 500},
    {"a_lone_rook_is_not", "4k3/8/8/8/8/8/8/4K2r w - - 0 1", kWhite, kEndgame | kUseInsufDraw,
     kWhiteBare, 80, 325, 500},
    {"white_rook_against_black_bishop_is_drawish", "4k3/8/8/3b4/8/8/8/3RK3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kDrawAcceptable, 80, 325, 500},
    {"black_rook_against_white_bishop_is_not", "3rk3/8/8/3B4/8/8/8/4K3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, 0, 80, 325, 500},
    {"rook_against_rook_is_drawish", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", kBlack,
     kEndgame | kUseInsufDraw, kDrawAcceptable, 80, 325, 500},
    {"knight_against_knight_is_drawish", "4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1", kWhite, kUseInsufDraw,
     kDrawAcceptable, 80, 325, 500},
    {"two_knights_of_one_side_are_drawish", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", kWhite,
     kUseInsufDraw, kBlackBare | kDrawAcceptable, 80, 325, 500},
    {"rook_and_pawn_are_not_drawish", "4k3/8/8/8/8/8/4P3/3RK3 w - - 0 1", kWhite,
     kEndgame | kUseInsufDraw, kBlackBare | kPawnsDoubled, 160, 325, 500},
};

class MaterialSetUp : public testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialSetUp, FlagsAndPieceValues) {
  const MaterialCase& c = GetParam();
  test::LoadFen(c.fen);
  // The engine's colour and both conditions have to be in place before PrepareEvaluation, whose
  // results are checked below.
  engineColor = c.engine;
  endgameFlag = (c.conditions & kEndgame) != 0;
  insufDrawEnabled = (c.conditions & kUseInsufDraw) != 0;
  PrepareEvaluation();

  // Turns a mask bit into the 0 or 1 the globals hold. With kBishopBonus | kRookBonus = 16 + 64 =
  // 80, is(kRookBonus) masks out 64 and returns 1; comparing with 64 itself would fail.
  const auto is = [&c](int flag) { return (c.flags & flag) != 0 ? 1 : 0; };
  EXPECT_EQ(whiteBareKing, is(kWhiteBare));
  EXPECT_EQ(whitePawnsOnly, is(kWhitePawnsOnly));
  EXPECT_EQ(blackBareKing, is(kBlackBare));
  EXPECT_EQ(blackPawnsOnly, is(kBlackPawnsOnly));
  EXPECT_EQ(bishopBonusFlag, is(kBishopBonus));
  EXPECT_EQ(bishopPairPlusFlag, is(kBishopPairPlus));
  EXPECT_EQ(rookBonusFlag, is(kRookBonus));
  EXPECT_EQ(pawnValuesDoubled, is(kPawnsDoubled));
  EXPECT_EQ(insufficientMaterial, is(kInsufficient));
  EXPECT_EQ(drawAcceptable, is(kDrawAcceptable));
  // Shares the bit of drawAcceptable, so no case can expect the two to differ.
  EXPECT_EQ(futilePosition, is(kDrawAcceptable));
  EXPECT_EQ(captureBonus, 40);
  const Piece types[6] = {kPawn, kKnight, kBishop, kRook, kQueen, kKing};
  const int values[6] = {c.pawn, 325, c.bishop, c.rook, 975, 3200};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pieceValue[types[i]], values[i]) << "type " << int{types[i]};
    // The table is indexed by piece code, with and without the white bit, and both entries must
    // hold the same value.
    EXPECT_EQ(pieceValue[types[i] | kWhiteBit], values[i]) << "type " << int{types[i]};
  }
  // The global outlives this test, and the plain test below does not set it. EXPECT failures do
  // not return early, so this line is reached after them as well.
  endgameFlag = 0;
}

// GoogleTest builds the test names from these, so each case name must be unique and hold just
// letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<MaterialCase>& info) { return info.param.name; }

// The prefix makes the suite "Positions/MaterialSetUp", which keeps it apart from the plain TEST
// below that uses the name MaterialSetUp without the fixture.
INSTANTIATE_TEST_SUITE_P(Positions, MaterialSetUp, testing::ValuesIn(kCases), CaseName);

// The doubling happens once per process; the flags found stay set when the
// material changes again, and SetupMaterialValues follows them.
TEST(MaterialSetUp, FlagsAndTheDoublingPersistAcrossSetUps) {
  test::LoadFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  engineColor = kWhite;
  PrepareEvaluation();
  // An ASSERT, since the rest of the test builds on the first doubling, 80 to 160. A second
  // doubling in the next call would show as 320.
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
  // The board still holds one pawn and two kings, so this value comes from the flags set by hand.
  // With both bishop flags on, the pair plus replaces the smaller bonus: 325 + 30 = 355, not 375.
  EXPECT_EQ(pieceValue[kBishop], 355);
  EXPECT_EQ(pieceValue[kRook], 520);
  EXPECT_EQ(blackBareKing, 1);
}

}  // namespace
}  // namespace quintar
