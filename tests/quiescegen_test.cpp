// The quiescence generator against a plain reference: the legal moves of
// the full generator, kept whole in check and filtered to captures and
// step promotions out of check, in the full generator's order. The heap
// of the quiescence search breaks ties by place in the list, so the order
// matters as much as the moves themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/quiescegen.h"
#include "tests/board_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

// A move as compared: coordinates plus the record's captured piece and
// kind, so that a wrong victim or kind counts as a difference too.
std::string Describe(const Move& m) {
  return Coordinates(m) + "/" + std::to_string(m.captured) + "/" + std::to_string(m.kind);
}

// What the quiescence generator must give here: every legal move in
// check, otherwise the captures and the promotions by a step.
std::vector<std::string> ReferenceMoves() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);  // runs its own analysis
  const bool inCheck = timesInCheck > 0;
  std::vector<std::string> moves;
  for (int i = 0; i < count; ++i) {
    const Move& m = list[i];
    if (inCheck || (m.kind & (kindCapture | kindPromotion)) != 0) moves.push_back(Describe(m));
  }
  if (count > 0) FreeMoveList(list);
  return moves;
}

std::vector<std::string> QuiescenceList() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateQuiescenceMoves(&list, &count);
  std::vector<std::string> moves;
  for (int i = 0; i < count; ++i) moves.push_back(Describe(list[i]));
  if (count > 0) FreeMoveList(list);
  return moves;
}

// What the walk met, to show that the tree holds what the test is about.
struct Coverage {
  long nodes = 0;
  long pendingNodes = 0;  // compared with the pins left pending as well
  long pinnedNodes = 0;   // with a pinned piece of the side to move
  long checkNodes = 0;
  long enPassantNodes = 0;  // with an en-passant capture in the list
  long promotionNodes = 0;  // with a step promotion in the list
  long kingCaptureNodes = 0;
  long knightCaptureNodes = 0;
  long endingSliderNodes = 0;  // a slider capture against at most four pieces
  long moves = 0;
};

void Count(const std::vector<std::string>& moves, Coverage* seen) {
  seen->moves += static_cast<long>(moves.size());
  bool enPassant = false, promotion = false, king = false, knight = false, slider = false;
  for (const std::string& m : moves) {
    const int kind = std::stoi(m.substr(m.rfind('/') + 1));
    if (kind & kindEnPassant) enPassant = true;
    if (kind == kindPromotion) promotion = true;
    const Piece mover = board[Sq(m.c_str())];
    if ((kind & kindCapture) && (mover & kKing)) king = true;
    if ((kind & kindCapture) && (mover & kKnight)) knight = true;
    if ((kind & kindCapture) && (mover & (kDiagonalSliders | kStraightSliders))) slider = true;
  }
  seen->enPassantNodes += enPassant;
  seen->promotionNodes += promotion;
  seen->kingCaptureNodes += king;
  seen->knightCaptureNodes += knight;
  seen->endingSliderNodes += slider && pieceCount[!sideToMove] <= 4;
}

// Every node of the move tree of every suite position, as deep as keeps
// each tree small: the quiescence list equals the reference move by move,
// after the full analysis and, below the root, after the analysis that
// leaves the pins pending (the way the search calls it); the board is
// left as it was.
TEST(QuiescenceGeneratorTest, EqualsTheFilteredLegalMovesBelowEverySuitePosition) {
  std::ifstream in(std::string(QUINTAR_TEST_DATA) + "/perft/standard.epd");
  ASSERT_TRUE(in.good());
  Coverage seen;
  std::vector<std::string> failures;
  std::function<void(int)> walk = [&](int depth) {
    const std::vector<std::string> expected = ReferenceMoves();
    int pinned = 0;
    FindChecksAndPins();
    PinnedSquares(&pinned);
    ++seen.nodes;
    if (pinned > 0) ++seen.pinnedNodes;
    if (timesInCheck > 0) ++seen.checkNodes;
    Count(expected, &seen);

    Piece before[kBoardCells];
    std::memcpy(before, board, sizeof board);
    const auto compare = [&](const char* analysis) {
      const std::vector<std::string> got = QuiescenceList();
      if (got != expected || std::memcmp(before, board, sizeof board) != 0)
        failures.push_back(PositionToFen() + " (" + analysis + ")");
    };
    FindChecksAndPins();
    compare("full analysis");
    if (ply > 0) {
      FindChecksAfterMove();
      ++seen.pendingNodes;
      compare("pins pending");
    }

    if (depth == 0) return;
    ForEachMadeMove([&] { walk(depth - 1); });
  };
  std::string line;
  while (std::getline(in, line)) {
    test::LoadFen(line.substr(0, line.find(';')));
    walk(WalkDepth(line, 3, 100000));
  }
  EXPECT_GT(seen.nodes, 500000);
  EXPECT_GT(seen.pendingNodes, 500000);
  EXPECT_GT(seen.pinnedNodes, 50000);
  EXPECT_GT(seen.checkNodes, 20000);
  EXPECT_GT(seen.enPassantNodes, 1000);
  EXPECT_GT(seen.promotionNodes, 5000);
  EXPECT_GT(seen.kingCaptureNodes, 5000);
  EXPECT_GT(seen.knightCaptureNodes, 50000);
  EXPECT_GT(seen.endingSliderNodes, 100000);
  EXPECT_TRUE(failures.empty()) << failures.size() << " positions, first "
                                << (failures.empty() ? "" : failures[0]);
}

}  // namespace
}  // namespace quintar
