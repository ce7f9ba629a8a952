// The king steps of the legal generator against steps tried one by one:
// each step is made on the board and kept when the moved king is not
// attacked. The positions put kings on the edges and in the corners, with
// attacking sides that have no pawns, few pieces or only a king, where the
// generator's shortcuts for the attacker's pieces and the board's border
// are taken; every position below them is visited a few plies deep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using Moves = std::vector<std::string>;

// The king steps of the generated list, in generation order, with their
// capture kind and captured piece (castling left out).
Moves GeneratedKingSteps(const Move* list, int count) {
  Moves steps;
  const Square king = kingSquare[sideToMove];
  for (int i = 0; i < count; ++i) {
    const Move& m = list[i];
    if (m.from != king || (m.kind & (kindCastleShort | kindCastleLong))) continue;
    steps.push_back(Coordinates(m) + "/" + std::to_string(m.captured) + "/" +
                    std::to_string(m.kind));
  }
  return steps;
}

// The same found by making each step (straight steps, then diagonal, as
// the generator lists them) and testing the king where it landed.
Moves TriedKingSteps() {
  Moves steps;
  const Color s = sideToMove;
  const Square king = kingSquare[s];
  for (int step : kKingSteps) {
    const Square t = static_cast<Square>(king + step);
    const Piece target = board[t];
    if (target == kBorder || (target != kEmpty && (target & kWhiteBit) == s)) continue;
    const Move m{king, t, target, 0, target == kEmpty ? kindQuiet : kindCapture};
    MakeMove(m);
    const bool safe = !IsSquareAttacked(kingSquare[s], !s);
    UnmakeMove();
    if (safe) {
      steps.push_back(Coordinates(m) + "/" + std::to_string(m.captured) + "/" +
                      std::to_string(m.kind));
    }
  }
  return steps;
}

// Compares both at every position down to `depth` plies; returns the
// number of positions compared, and stops at the first difference.
long CompareBelow(int depth, bool* same) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  const Moves generated = GeneratedKingSteps(list, count);
  const Moves tried = TriedKingSteps();
  if (generated != tried) {
    *same = false;
    ADD_FAILURE() << PositionToFen() << ": generated " << testing::PrintToString(generated)
                  << ", tried " << testing::PrintToString(tried);
  }
  long positions = 1;
  for (int i = 0; i < count && depth > 1 && *same; ++i) {
    MakeMove(list[i]);
    positions += CompareBelow(depth - 1, same);
    UnmakeMove();
  }
  if (count > 0) FreeMoveList(list);
  return positions;
}

struct KingCase {
  const char* name;
  const char* fen;
  int depth;
};

const KingCase kKingCases[] = {
    {"rook and king against a cornered king", "k7/8/1K6/8/8/8/8/7R b - - 0 1", 4},
    {"queen against a king in the corner", "7k/8/8/8/8/8/1q6/K7 w - - 0 1", 4},
    {"bare kings on the edges", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 5},
    {"king and pawn against king", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 5},
    {"rooks and castling without pawns", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3},
    {"minor pieces around the edge", "8/8/4k3/8/2N1B3/8/8/4K2n b - - 0 1", 5},
    {"rook ending with one pawn", "8/8/1k6/2r5/8/4K3/3R2P1/8 w - - 0 1", 5},
    {"queens on open lines", "q6k/8/8/8/8/8/8/K6Q w - - 0 1", 3},
    {"pawns against the edge king", "7k/5PP1/8/8/8/8/6pp/K7 b - - 0 1", 4},
};

class KingSteps : public testing::TestWithParam<KingCase> {};

TEST_P(KingSteps, GeneratedStepsAreTheStepsThatLeaveTheKingSafe) {
  test::LoadFen(GetParam().fen);
  bool same = true;
  const long positions = CompareBelow(GetParam().depth, &same);
  EXPECT_TRUE(same);
  EXPECT_GT(positions, 1);
}

INSTANTIATE_TEST_SUITE_P(EdgesAndPawnlessSides, KingSteps, testing::ValuesIn(kKingCases),
                         test::CaseName<KingCase>);

}  // namespace
}  // namespace quintar
