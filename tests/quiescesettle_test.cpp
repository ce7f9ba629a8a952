// The quiescence node settles mate and stalemate only where its own moves
// cannot show that a move exists. Whatever the window, the table bound and
// the node policy, the node must behave as one that asked the legal-move
// test first: the same score, the same generator statistics (a score that
// cuts off generates nothing), the same node count and BigAll credit, and
// no move list left behind.
#include <gtest/gtest.h>

#include <string>

#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/quiesce.h"
#include "tests/board_helpers.h"
#include "tests/search_helpers.h"

namespace quintar {
namespace {

using test::LoadSearchPosition;

// Positions without a capture or promotion, so that the node's result is
// its stand pat.
constexpr const char* kStalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
constexpr const char* kMated = "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr const char* kQuiet = "4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1";

struct SettleCase {
  const char* name;
  const char* fen;
  // The window, relative to the static balance when `relative` is set.
  i16 alpha;
  i16 beta;
  bool relative;
  // The table result handed to the node.
  i8 ttDepth;
  i16 ttScore;
  u8 ttFlag;
  u8 keepmethod;
};

constexpr u32 kSubtree = 500;

const SettleCase kCases[] = {
    // Stalemate: 0 whatever the static balance (far below 0 here).
    {"stalemate_cut_by_balance", kStalemate, -kInfinity, -5000, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"stalemate_cut_by_zero", kStalemate, -kInfinity, 0, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"stalemate_below_beta", kStalemate, -kInfinity, 1, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"stalemate_exact_entry", kStalemate, -kInfinity, kInfinity, false, 4, 700, kTtFlagExact,
     kKeepBig1},
    {"stalemate_bigall_entry", kStalemate, -kInfinity, kInfinity, false, 4, 700, kTtFlagExact,
     kKeepBigAll},
    {"stalemate_bigall_cut", kStalemate, -kInfinity, 0, false, 4, 700, kTtFlagLower, kKeepBigAll},
    // Checkmate: the mate score, at or below beta.
    {"mated_cut", kMated, -kInfinity, -12000, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"mated_at_beta", kMated, -kInfinity, -kMateValue, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"mated_below_beta", kMated, -kInfinity, kInfinity, false, kTtNoEntry, 0, 0, kKeepBig1},
    {"mated_bigall_entry", kMated, -kInfinity, kInfinity, false, 4, 700, kTtFlagExact, kKeepBigAll},
    // A quiet position with moves: the static balance, narrowed by the table.
    {"quiet_cut", kQuiet, -100, 0, true, kTtNoEntry, 0, 0, kKeepBig1},
    {"quiet_below_beta", kQuiet, -100, 1, true, kTtNoEntry, 0, 0, kKeepBig1},
    {"quiet_lower_bound_cut", kQuiet, -100, 50, true, 2, 80, kTtFlagLower, kKeepBig1},
    {"quiet_bigall_lower_bound", kQuiet, -100, 100, true, 2, 80, kTtFlagLower, kKeepBigAll},
    {"quiet_bigall_upper_bound", kQuiet, -100, 100, true, 2, -80, kTtFlagUpper, kKeepBigAll},
};

class SettleTest : public testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, BehavesAsIfTheTestCameFirst) {
  const SettleCase& c = GetParam();
  LoadSearchPosition(c.fen);
  Keepmethod = c.keepmethod;
  // The table score and window of a relative case are offsets from the
  // static balance (StandPat without a table result).
  const i16 base = c.relative ? StandPat(kTtNoEntry, 0, 0, 0) : i16{0};
  const i16 ttScore = c.relative ? static_cast<i16>(base + c.ttScore) : c.ttScore;
  const i16 alpha = static_cast<i16>(base + c.alpha);
  const i16 beta = static_cast<i16>(base + c.beta);

  // The reference: the stand pat with the legal-move test done first, and
  // the credit it gives.
  nodeCount = nodeCorrection = 0;
  const i16 stand = StandPat(c.ttDepth, ttScore, c.ttFlag, kSubtree);
  const u32 credit = nodeCount;
  const bool generates = stand < beta;

  nodeCount = nodeCorrection = leafNodes = interiorNodes = 0;
  generatorCalls = movesGenerated = 0;
  const u16 lists = allocatedMoveLists;
  MoveNode* pv = nullptr;
  EXPECT_EQ(Quiesce(alpha, beta, &pv, c.ttDepth, ttScore, c.ttFlag, kSubtree), stand);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(generatorCalls, generates ? 1u : 0u);
  EXPECT_EQ(movesGenerated, 0u);
  EXPECT_EQ(allocatedMoveLists, lists);
  EXPECT_EQ(nodeCount, credit + 1);
  EXPECT_EQ(nodeCorrection, credit);
  EXPECT_EQ(leafNodes, 1u);
  EXPECT_EQ(interiorNodes, 0u);
  Keepmethod = kKeepBig1;
}

INSTANTIATE_TEST_SUITE_P(Windows, SettleTest, testing::ValuesIn(kCases),
                         test::CaseName<SettleCase>);

// The cases reach what they are about: a stalemate and a mate (whose stand
// pats differ from the static balance) and a table entry that is credited.
TEST(QuiesceSettle, CasesCoverMateStalemateAndCredit) {
  LoadSearchPosition(kStalemate);
  EXPECT_EQ(StandPat(kTtNoEntry, 0, 0, 0), 0);
  EXPECT_GT(StaticBalance(), -5000);
  EXPECT_LT(StaticBalance(), 0);
  LoadSearchPosition(kMated);
  EXPECT_EQ(StandPat(kTtNoEntry, 0, 0, 0), -kMateValue);
  LoadSearchPosition(kQuiet);
  Keepmethod = kKeepBigAll;
  nodeCount = 0;
  StandPat(2, 0, kTtFlagLower, kSubtree);
  EXPECT_EQ(nodeCount, kSubtree);
  Keepmethod = kKeepBig1;
}

// At the end of the stacks the node makes no move and generates nothing:
// a stalemate there still scores 0, a mate its mate score.
TEST(QuiesceSettle, LastPlySettlesWithoutGenerating) {
  const struct {
    const char* fen;
    i16 expected;
  } cases[] = {{kStalemate, 0}, {kMated, -kMateValue}};
  for (const auto& c : cases) {
    LoadSearchPosition(c.fen);
    // The position stands at the last ply as if a long game had led there.
    hashHistory[kMaxSearchPly] = hashHistory[0];
    castlingHistory[kMaxSearchPly] = castlingHistory[0];
    epSquareHistory[kMaxSearchPly] = epSquareHistory[0];
    lastIrreversibleHistory[kMaxSearchPly] = static_cast<u16>(kMaxSearchPly);
    ply = recordLength = startPly = static_cast<u16>(kMaxSearchPly);
    generatorCalls = 0;
    MoveNode* pv = nullptr;
    EXPECT_EQ(Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0), c.expected) << c.fen;
    EXPECT_EQ(generatorCalls, 0u);
  }
}

}  // namespace
}  // namespace quintar
