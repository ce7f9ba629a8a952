// The static evaluation: mate and stalemate recognised without generating
// moves, the in-check sentinel, the table adjustment and its counters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moverules.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/quiesce.h"
#include "tests/board_helpers.h"
#include "tests/search_helpers.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::LoadSearchPosition;

// The material and piece-square balance of the side to move.
i16 StaticScore() {
  // Reads the running sums, so the position must be loaded first. The arithmetic is done in a
  // wider type, hence the cast back to i16. Tests use this as the expected score independently of
  // StandPat.
  const Color m = sideToMove;
  return static_cast<i16>(pstSum[m] + materialSum[m] - pstSum[!m] - materialSum[!m]);
}

struct LegalMoveCase {
  const char* name;
  const char* fen;
  // False covers mate and stalemate alike; the test asks only whether a legal move exists.
  bool hasMove;
};

// Positions where the answer hangs on one rule of the legal-move test.
const LegalMoveCase kLegalMoveCases[] = {
    {"double-step block of a rank check", "7k/8/1p6/8/K6r/8/2P5/1rb5 w - - 0 1", true},
    {"the rank check without the blocking pawn", "7k/8/1p6/8/K6r/8/8/1rb5 w - - 0 1", false},
    {"en passant exposing the king on its rank", "8/k7/1n6/KPp4r/7r/8/8/8 w - c6 0 1", false},
    {"the same en passant without the rook behind", "8/k7/1n6/KPp5/7r/8/8/8 w - c6 0 1", true},
    {"en passant opening a diagonal to a bishop", "r6k/5b2/2n5/2Pp4/8/1K6/7r/4b3 w - d6 0 1",
     false},
    {"the same en passant with a knight instead", "r6k/5n2/2n5/2Pp4/8/1K6/7r/4b3 w - d6 0 1", true},
    {"pinned knight with empty targets", "4r2k/8/8/8/8/2n3p1/r3N2n/4K3 w - - 0 1", false},
    {"en passant capturing the checking pawn", "8/3B4/7R/k7/1Pp5/P7/8/4K3 b - b3 0 1", true},
    {"the same check without the en-passant square", "8/3B4/7R/k7/1Pp5/P7/8/4K3 b - - 0 1", false},
    {"double check leaves only the king", "4r2k/8/8/8/8/3n4/2PP1P2/3RKR2 w - - 0 1", false},
    {"stalemated king in the corner", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},
    {"back-rank mate", "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", false},
    {"back-rank check blocked by a rook", "3R2k1/5ppp/8/8/8/8/4r3/6K1 b - - 0 1", true},
    {"back-rank check blocked by a knight", "3R2k1/5ppp/3n4/8/8/8/8/6K1 b - - 0 1", true},
    {"a promotion step is the only move", "8/1P6/8/8/8/7k/4n3/7K w - - 0 1", true},
    {"the same without the pawn", "8/8/8/8/8/7k/4n3/7K w - - 0 1", false},
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing parameter by its
// FEN instead of dumping the bytes of the struct.
void PrintTo(const LegalMoveCase& c, std::ostream* os) { *os << c.fen; }

class LegalMoveTest : public testing::TestWithParam<LegalMoveCase> {};

// The evaluation's test agrees with the generator and with the position's
// intended answer, and leaves the board as it found it.
TEST_P(LegalMoveTest, AgreesWithTheGenerator) {
  const LegalMoveCase& c = GetParam();
  LoadSearchPosition(c.fen);
  // The copy below is sizeof board bytes long, so this array must be at least as large as the
  // board.
  Piece before[192];
  std::memcpy(before, board, sizeof board);
  // Must come before SideToMoveHasMove, which works from the checks and pins of the current
  // position.
  FindChecksAndPins();
  EXPECT_EQ(SideToMoveHasMove(), c.hasMove) << c.name;
  EXPECT_EQ(std::memcmp(before, board, sizeof board), 0) << c.name;
  // Asked after the board comparison, so that a difference found there can only come from
  // SideToMoveHasMove.
  EXPECT_EQ(GeneratorHasMove(), c.hasMove) << c.name;
}

// The prefix registers these cases as Positions/LegalMoveTest, so the plain TEST below can use the
// suite name LegalMoveTest without a clash of fixtures.
INSTANTIATE_TEST_SUITE_P(Positions, LegalMoveTest, testing::ValuesIn(kLegalMoveCases),
                         test::CaseName<LegalMoveCase>);

// Walks the move tree of every suite position two plies deep and compares
// the legal-move test with the generator at every node.
TEST(LegalMoveTest, AgreesWithTheGeneratorOverTheSuite) {
  std::ifstream in(std::string(QUINTAR_TEST_DATA) + "/perft/standard.epd");
  ASSERT_TRUE(in.good());
  std::string line;
  int nodes = 0;
  int noMoveNodes = 0;
  std::vector<std::string> failures;
  // A std::function because the lambda calls itself. Depth 2 visits the root and both plies below
  // it: from the initial position that is 1 + 20 + 400 = 421 nodes.
  std::function<void(int)> walk = [&](int depth) {
    FindChecksAndPins();
    const bool expected = GeneratorHasMove();
    // Repeated so that SideToMoveHasMove starts from a fresh analysis, whatever the generator left
    // behind.
    FindChecksAndPins();
    ++nodes;
    if (!expected) ++noMoveNodes;
    if (SideToMoveHasMove() != expected) failures.push_back(PositionToFen());
    // A node without moves has already been compared and counted here; it just has no children to
    // walk.
    if (depth == 0 || !expected) return;
    ForEachMadeMove([&] { walk(depth - 1); });
  };
  while (std::getline(in, line)) {
    // The FEN ends at the first semicolon. Without one, find gives npos and substr takes the whole
    // line.
    const std::string fen = line.substr(0, line.find(';'));
    test::LoadFen(fen);
    walk(2);
  }
  // Guards against an empty pass: with no positions read, the failure list would be empty too. The
  // next check makes sure that mates or stalemates were among the nodes.
  EXPECT_GT(nodes, 20000);
  EXPECT_GT(noMoveNodes, 0);
  EXPECT_TRUE(failures.empty()) << failures.size() << " positions, first "
                                << (failures.empty() ? "" : failures[0]);
}

TEST(Evaluate, MateAndStalemateScores) {
  // Stalemate is 0 whatever the material and whatever the table says.
  LoadSearchPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(StandPat(kTtNoEntry, 0, 0, 0), 0);
  // A stored exact score of 700 would otherwise be returned, so this shows that stalemate is
  // settled before the table counts.
  EXPECT_EQ(StandPat(5, 700, kTtFlagExact, 0), 0);

  // Fool's mate three plies below the search start scores 3 - 10000.
  LoadSearchPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  MakeMove(FindMove("f2f3"));
  // Set after f2f3, so only the three later moves count towards the mate distance: the score is
  // -9997, not the -9996 that counting from the loaded position would give.
  startPly = ply;
  MakeMove(FindMove("e7e5"));
  MakeMove(FindMove("g2g4"));
  MakeMove(FindMove("d8h4"));
  EXPECT_EQ(StandPat(kTtNoEntry, 0, 0, 0), 3 - 10000);
  EXPECT_EQ(timesInCheck, 1);  // the analysis stays for the generator
}

TEST(Evaluate, InCheckWithAMoveGivesTheSentinelWithoutTableWork) {
  LoadSearchPosition("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  // This is the setting that credits stored subtrees, so the 500 passed below would show in both
  // counters if the check did not return first. The king can take the undefended rook, so this is
  // not mate.
  Keepmethod = kKeepBigAll;
  nodeCount = nodeCorrection = 0;
  EXPECT_EQ(StandPat(3, 50, kTtFlagExact, 500), kInCheckSentinel);
  EXPECT_EQ(nodeCount, 0u);
  EXPECT_EQ(nodeCorrection, 0u);
}

TEST(Evaluate, TableBoundsPullTheStaticScore) {
  LoadSearchPosition("4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1");
  const i16 s = StaticScore();
  // Fixes the baseline: without an entry the result is exactly the static score, which the rows
  // below then shift.
  ASSERT_EQ(StandPat(kTtNoEntry, 0, 0, 0), s);
  // An upper bound can only lower the static score and a lower bound can only raise it: with s =
  // 100, an upper bound of 30 gives 30, but one of 170 leaves 100. An exact score replaces it.
  // Flag none, ttValue 0 or no entry leaves it alone.
  struct Case {
    i8 depth;
    i16 score;
    u8 flag;
    int ttValueSetting;
    i16 expected;
  };
  const Case cases[] = {
      {4, static_cast<i16>(s - 70), kTtFlagUpper, 1, static_cast<i16>(s - 70)},
      {4, static_cast<i16>(s + 70), kTtFlagUpper, 1, s},
      {4, static_cast<i16>(s - 70), kTtFlagLower, 1, s},
      {0, static_cast<i16>(s + 80), kTtFlagLower, 1, static_cast<i16>(s + 80)},
      {9, 7, kTtFlagExact, 1, 7},
      {9, 7, kTtFlagNone, 1, s},
      {9, 7, kTtFlagExact, 0, s},
      {kTtNoEntry, 7, kTtFlagExact, 1, s},
  };
  for (const Case& c : cases) {
    ttValue = static_cast<u8>(c.ttValueSetting);
    EXPECT_EQ(StandPat(c.depth, c.score, c.flag, 0), c.expected)
        << int(c.depth) << " " << c.score << " " << int(c.flag) << " " << c.ttValueSetting;
  }
  // ttValue is a global that outlives the loop, so it is set back explicitly, whatever the last
  // row used.
  ttValue = 1;
}

TEST(Evaluate, BigAllCreditsTheStoredSubtree) {
  LoadSearchPosition("4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1");
  nodeCount = 10;
  nodeCorrection = 2;
  Keepmethod = kKeepBig1;
  StandPat(2, 0, kTtFlagLower, 500);
  // Under kKeepBig1 the 500 nodes are not credited.
  EXPECT_EQ(nodeCount, 10u);
  Keepmethod = kKeepBigAll;
  StandPat(2, 0, kTtFlagLower, 500);
  EXPECT_EQ(nodeCount, 510u);
  // The counters carry over from the first call, so 2 + 500 = 502 also shows that kKeepBig1 left
  // nodeCorrection alone.
  EXPECT_EQ(nodeCorrection, 502u);
}

// With -2 the evaluation probes the table itself, with the probe's counters
// and its mate-distance correction.
TEST(Evaluate, ProbesTheTableWhenAskedTo) {
  LoadSearchPosition("4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1");
  const i16 s = StaticScore();
  EXPECT_EQ(StandPat(kTtProbeHere, 0, 0, 0), s);
  // A miss still counts as a read.
  EXPECT_EQ(ttReads, 1u);
  EXPECT_EQ(ttHits, 0u);

  TtStore(3, kTtFlagExact, FindMove("b1c3"), static_cast<i16>(s + 33), 40);
  EXPECT_EQ(StandPat(kTtProbeHere, 0, 0, 0), s + 33);
  EXPECT_EQ(ttReads, 2u);
  EXPECT_EQ(ttHits, 1u);

  // Same position, new entry: had the exact score stayed, the result would be s + 33. The bound
  // lies below s, so it pulls the score down to s - 12.
  TtStore(3, kTtFlagUpper, FindMove("b1c3"), static_cast<i16>(s - 12), 40);
  EXPECT_EQ(StandPat(kTtProbeHere, 0, 0, 0), s - 12);

  // The same counters and result as TtProbe.
  TtResult probe{};
  ASSERT_TRUE(TtProbe(&probe));
  // Three StandPat probes and this one make four reads; only the first, on the empty table,
  // missed.
  EXPECT_EQ(ttReads, 4u);
  EXPECT_EQ(ttHits, 3u);
  EXPECT_EQ(probe.score, s - 12);
}

}  // namespace
}  // namespace quintar
