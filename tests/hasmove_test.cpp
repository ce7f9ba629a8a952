// The legal-move test of the evaluation (SideToMoveHasMove) against the
// legal generator: the same yes or no in every position, with the pins
// found in full (FindChecksAndPins) and with the pins left pending after
// the checks of the last move (FindChecksAfterMove), the way the search
// calls it below the root.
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
#include "tests/board_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

// What the legal-move test answers after each of the two analyses; the
// pending one only where the last move was made (by legal generation). Any
// change of the board by the test counts as a wrong answer.
struct Answers {
  bool full;
  bool pending;
  bool boardKept;
};

Answers AskBothWays() {
  Piece before[kBoardCells];
  std::memcpy(before, board, sizeof board);
  Answers answers{};
  FindChecksAndPins();
  answers.full = SideToMoveHasMove();
  answers.pending = answers.full;
  if (ply > 0) {
    FindChecksAfterMove();
    answers.pending = SideToMoveHasMove();
  }
  answers.boardKept = std::memcmp(before, board, sizeof board) == 0;
  return answers;
}

// A position reached by one move from a FEN (so that the pins are pending
// after it), and the answer it must give.
struct PinCase {
  const char* name;
  const char* fen;
  const char* lastMove;
  bool hasMove;
};

// Each answer hangs on one pin, one en-passant capture or one check: the
// cases come in pairs where one detail turns the answer.
const PinCase kPinCases[] = {
    {"rook pinned on a diagonal, stalemate", "8/8/5b2/8/1n6/8/1R6/K1k5 b - - 0 1", "f6d4", false},
    {"the same rook once the bishop leaves", "8/8/5b2/8/1n6/8/1R6/K1k5 b - - 0 1", "f6e7", true},
    {"knight pinned on a diagonal, stalemate", "8/8/5b2/8/1n6/8/1N6/K1k5 b - - 0 1", "f6d4", false},
    {"the same knight once the bishop leaves", "8/8/5b2/8/1n6/8/1N6/K1k5 b - - 0 1", "f6e7", true},
    {"pawn pinned on a diagonal, stalemate", "8/8/5b2/8/1n6/8/1P6/K1k5 b - - 0 1", "f6d4", false},
    {"pinned pawn takes its pinner", "8/8/8/4b3/1n6/8/1P6/K1k5 b - - 0 1", "e5c3", true},
    {"bishop pinned on a file, stalemate", "7r/8/8/8/8/8/B1k5/K7 b - - 0 1", "h8a8", false},
    {"the same bishop once the rook leaves the file", "7r/8/8/8/8/8/B1k5/K7 b - - 0 1", "h8b8",
     true},
    {"queen pinned on a rank moves along it", "7k/8/8/8/8/2nn4/7r/KQ6 b - - 0 1", "h2h1", true},
    {"en passant exposing the king on its rank", "8/k1p5/1n6/KP5r/7r/8/8/8 b - - 0 1", "c7c5",
     false},
    {"the same en passant without the rook behind", "8/k1p5/1n6/KP6/7r/8/8/8 b - - 0 1", "c7c5",
     true},
    {"stalemate with blocked pawns", "8/8/8/8/p7/Pp6/3k4/K7 b - - 0 1", "d2c2", false},
    {"back-rank mate", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", false},
    {"the same check blocked by a knight", "r5k1/8/8/8/8/3N4/5PPP/6K1 b - - 0 1", "a8a1", true},
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.fen << " " << c.lastMove; }

class PinCaseTest : public testing::TestWithParam<PinCase> {};

// The test, the generator and the intended answer agree, with the pins
// found either way, and the board is left as it was.
TEST_P(PinCaseTest, AgreesWithTheGenerator) {
  const PinCase& c = GetParam();
  test::LoadFen(c.fen);
  MakeMove(FindMove(c.lastMove));
  const Answers answers = AskBothWays();
  EXPECT_EQ(answers.full, c.hasMove) << c.name;
  EXPECT_EQ(answers.pending, c.hasMove) << c.name;
  EXPECT_TRUE(answers.boardKept) << c.name;
  EXPECT_EQ(GeneratorHasMove(), c.hasMove) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, PinCaseTest, testing::ValuesIn(kPinCases),
                         test::CaseName<PinCase>);

// The test first tries the pawn, or the bishop, rook or queen, that showed
// the side's last move. That piece must be asked again in full: here it
// could move one position before, and now its move would leave the pin
// line (stalemate), or its slot has gone to another piece.
TEST(HasMoveHintTest, ThePieceOfTheLastAnswerIsAskedAgain) {
  struct Step {
    const char* fen;
    const char* lastMove;
    bool hasMove;
  };
  const Step sequences[][2] = {
      // The pawn on b2 steps, then is pinned by the bishop.
      {{"8/8/5b2/8/1n6/8/1P6/K1k5 b - - 0 1", "f6e7", true},
       {"8/8/5b2/8/1n6/8/1P6/K1k5 b - - 0 1", "f6d4", false}},
      // The pawn on b2 steps; then its slot holds a pinned knight.
      {{"8/8/5b2/8/1n6/8/1P6/K1k5 b - - 0 1", "f6e7", true},
       {"8/8/5b2/8/1n6/8/1N6/K1k5 b - - 0 1", "f6d4", false}},
      // The rook (and the bishop) moves freely, then is pinned: the test
      // tries the piece that last showed a move free of pins first, too.
      {{"8/8/5b2/8/1n6/8/1R6/K1k5 b - - 0 1", "f6e7", true},
       {"8/8/5b2/8/1n6/8/1R6/K1k5 b - - 0 1", "f6d4", false}},
      {{"7r/8/8/8/8/8/B1k5/K7 b - - 0 1", "h8b8", true},
       {"7r/8/8/8/8/8/B1k5/K7 b - - 0 1", "h8a8", false}},
      // The pawn on c2 steps; then the king is alone in its list.
      {{"8/8/5b2/8/1n6/8/2P5/K1k5 b - - 0 1", "f6e7", true},
       {"8/8/8/8/1n6/1b6/8/K1k5 b - - 0 1", "b3c2", false}},
  };
  for (const auto& sequence : sequences) {
    for (const Step& step : sequence) {
      test::LoadFen(step.fen);
      MakeMove(FindMove(step.lastMove));
      const Answers answers = AskBothWays();
      EXPECT_EQ(answers.full, step.hasMove) << step.fen << " " << step.lastMove;
      EXPECT_EQ(answers.pending, step.hasMove) << step.fen << " " << step.lastMove;
      EXPECT_EQ(GeneratorHasMove(), step.hasMove) << step.fen << " " << step.lastMove;
    }
  }
}

// Every node of the move tree of every suite position, as deep as keeps
// each tree small: both analyses give the generator's answer. The counts
// show that the tree holds what the test is about: positions with pinned
// pieces, stalemates, checkmates and positions with an en-passant square.
TEST(HasMoveSuiteTest, AgreesWithTheGeneratorBelowEverySuitePosition) {
  std::ifstream in(std::string(QUINTAR_TEST_DATA) + "/perft/standard.epd");
  ASSERT_TRUE(in.good());
  long nodes = 0, pinnedNodes = 0, stalemates = 0, mates = 0, enPassantNodes = 0;
  std::vector<std::string> failures;
  std::function<void(int)> walk = [&](int depth) {
    FindChecksAndPins();
    int pinned = 0;
    PinnedSquares(&pinned);
    const bool inCheck = timesInCheck > 0;
    const bool expected = GeneratorHasMove();
    const Answers answers = AskBothWays();
    ++nodes;
    if (pinned > 0) ++pinnedNodes;
    if (epSquareHistory[ply] != kNoEpSquare) ++enPassantNodes;
    if (!expected) ++(inCheck ? mates : stalemates);
    if (answers.full != expected || answers.pending != expected || !answers.boardKept) {
      failures.push_back(PositionToFen());
    }
    if (depth == 0 || !expected) return;
    ForEachMadeMove([&] { walk(depth - 1); });
  };
  std::string line;
  while (std::getline(in, line)) {
    test::LoadFen(line.substr(0, line.find(';')));
    walk(WalkDepth(line, 3, 150000));
  }
  EXPECT_GT(nodes, 1000000);
  EXPECT_GT(pinnedNodes, 200000);
  EXPECT_GT(stalemates, 1000);
  EXPECT_GT(mates, 2000);
  EXPECT_GT(enPassantNodes, 30000);
  EXPECT_TRUE(failures.empty()) << failures.size() << " positions, first "
                                << (failures.empty() ? "" : failures[0]);
}

}  // namespace
}  // namespace quintar
