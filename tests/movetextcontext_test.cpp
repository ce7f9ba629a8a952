// A move's text context, taken before the move as the principal-variation
// nodes take it, and the text written from it later: after the move was
// made (the moving piece has left its square) and the engine's side and
// force mode were changed, the text is still the one FormatMoveText wrote
// when the context was taken.
#include <gtest/gtest.h>

#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

struct ContextCase {
  const char* fen;
  const char* move;
  u8 engine;
  int force;
  const char* text;
};

TEST(MoveTextContext, TextIsTheOneOfTheSettingsWhenTaken) {
  const ContextCase cases[] = {
      // Separator by the engine's side and force mode.
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kWhite, 0, " e4xd5 "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kBlack, 0, " e4-d5 "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kWhite, 1, " e4-d5 "},
      // Castling forms by the engine's side.
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e1g1", kWhite, 0, "  0-0  "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e1g1", kBlack, 0, " e1-g1 "},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", kWhite, 0, " e8-c8 "},
      // A promotion, and pieces other than a pawn: the mover's letter is
      // the one of the piece on the from square when the context was taken.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", kWhite, 0, " a7-a8q"},
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", kWhite, 0, " g1-f3 "},
      {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", kWhite, 0, " d1xd5 "},
  };
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    test::LoadFen(c.fen);
    engineColor = c.engine;
    forceMode = c.force;
    const Move move = FindMove(c.move);
    char before[8];
    FormatMoveText(move, before);
    const MoveTextContext context = CurrentTextContext(move);
    MakeMove(move);
    engineColor = static_cast<u8>(!c.engine);
    forceMode = !c.force;
    char later[8];
    WriteMoveText(move, context, later);
    EXPECT_STREQ(before, c.text);
    EXPECT_STREQ(later, c.text);
  }
  forceMode = 0;
}

}  // namespace
}  // namespace quintar
