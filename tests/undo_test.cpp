// Taking moves back: the lines written, the move-number parity, counts
// beyond the game, and the engine moving again when it is its turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/gamemanagement.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

// Four fields without move counters. The tests compare it directly with what PositionToFen
// returns, so its spelling must match that text exactly.
const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The output leaves out the first "\n> ", which the loop puts in front. Prompts between two
// commands of one case still have to be written out. A plyAfter of 0 also turns on the comparison
// with the set-up position and key.
struct UndoCase {
  const char* name;
  const char* fen;
  std::vector<const char*> moves;
  const char* command;
  std::string output;
  int plyAfter;
};

// Numbers follow the side that moved, not the ply alone: from blackFirst, e7e5 is already "1..."
// and g1f3 after it is "2.", although they are plies 1 and 2. The count 65536 is 0 modulo 2^16, so
// that case expects no undo line and ply still 1.
TEST(Undo, TakesBackMovesWithTheirNumbers) {
  const char* const blackFirst = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
  // clang-format off
  const UndoCase cases[] = {
      {"Black's move", kStartFen, {"e2e4", "e7e5"}, "undo\n", "Undoing move 1... e7-e5 \n", 1},
      {"two single undos", kStartFen, {"e2e4", "e7e5"}, "undo\nundo\n",
       "Undoing move 1... e7-e5 \n\n> Undoing move 1. e2-e4 \n", 0},
      {"count beyond the game", kStartFen, {"e2e4", "e7e5"}, "undo 5\n",
       "Undoing move 1... e7-e5 \nUndoing move 1. e2-e4 \n", 0},
      {"remove at ply 3", kStartFen, {"e2e4", "e7e5", "g1f3"}, "remove\n",
       "Undoing move 2. g1-f3 \nUndoing move 1... e7-e5 \n", 1},
      {"undo 3 at ply 4", kStartFen, {"e2e4", "e7e5", "g1f3", "b8c6"}, "undo 3\n",
       "Undoing move 2... b8-c6 \nUndoing move 2. g1-f3 \nUndoing move 1... e7-e5 \n", 1},
      {"nothing to take back", kStartFen, {}, "undo\n", "ERROR: no moves to take back\n", 0},
      {"zero and negative counts", kStartFen, {"e2e4"}, "undo 0\nundo -2\n", "\n> ", 1},
      {"count wraps at 16 bits", kStartFen, {"e2e4"}, "undo 65536\n", "", 1},
      {"not a number", kStartFen, {"e2e4"}, "undo back\n", "Error (not a number): back\n", 1},
      {"game begun by Black", blackFirst, {"e7e5"}, "undo\n", "Undoing move 1... e7-e5 \n", 0},
      {"game begun by Black, two moves", blackFirst, {"e7e5", "g1f3"}, "undo 2\n",
       "Undoing move 2. g1-f3 \nUndoing move 1... e7-e5 \n", 0},
  };
  // clang-format on
  for (const UndoCase& c : cases) {
    test::ResetEngineState();
    test::LoadFen(c.fen);
    // Without force mode the engine could answer once an undo leaves it on the move, and its reply
    // would mix with the expected lines.
    forceMode = 1;
    // Copied before any move is made, as the reference for a full take-back.
    const HashKey setupKey = hashHistory[0];
    for (const char* m : c.moves) MakeMove(FindMove(m));
    const std::string out = test::RunCommands(c.command);
    EXPECT_EQ(out, "\n> " + c.output) << c.name;
    EXPECT_EQ(ply, c.plyAfter) << c.name;
    EXPECT_TRUE(PositionIsConsistent()) << c.name;
    if (c.plyAfter == 0) {
      EXPECT_EQ(PositionToFen(), std::string(c.fen)) << c.name;
      // The side to move goes into the recomputed key, because the games begun by Black start from
      // a key that carries it.
      EXPECT_TRUE(SameKey(RecomputeKey(sideToMove == kBlack), setupKey)) << c.name;
    }
  }
}

TEST(Undo, TheFlagsStayAndTheEngineMovesAgainWhenItIsItsTurn) {
  // The engine plays Black: after its reply, "undo" gives it the move back
  // and it moves again at once; "remove" hands the move to White.
  // The move lines in the engine's own text, as the undo lines write it.
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*plain_moves 0\n");
  // The script gives three undo lines: "undo" takes back the first reply, then "remove" takes back
  // the second reply and e2e4.
  const test::ProcessResult run =
      test::RunEngine("xboard\nnew\nsd 2\nnopost\ne2e4\nundo\nremove\nping 1\n", {}, dir);
  const std::vector<std::string> moves = test::EngineMoves(run.output);
  ASSERT_EQ(moves.size(), 2u) << run.output;
  // The same position searched again to the same depth of 2 must give the same reply.
  EXPECT_EQ(moves[0], moves[1]);
  const std::vector<std::string> undos = test::Replies(run.output, "Undoing");
  ASSERT_EQ(undos.size(), 3u);
  // Cutting five characters removes the number in front of the engine's move; the rest must start
  // with the blank that follows the dots in the undo line.
  EXPECT_EQ(undos[0], "Undoing move 1..." + moves[0].substr(5));
  EXPECT_EQ(undos[1], "Undoing move 1..." + moves[0].substr(5));
  EXPECT_EQ(undos[2], "Undoing move 1. e2-e4 ");
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

// The game contains an en passant capture (e5f6), castling by both sides and a capturing promotion
// (b2a1q), so the take-back has to restore more than plain moves.
TEST(Undo, AWholeScriptedGameTakenBackGivesTheStartPositionAndKey) {
  const char* const moves[] = {
      "e2e4", "d7d5",  "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8g4", "f1e2", "b8c6",
      "e1g1", "d8d6",  "b1c3", "e8c8", "d2d3", "d5d4", "c1g5", "d4c3", "g5f6", "c3b2",
      "f6e7", "b2a1q", "d1a1", "d6b4", "a1b1", "b4b1", "f1b1", "f8e7", "h2h3", "g4h5",
      "g2g4", "h5g6",  "f3e5", "c6e5", "b1b7", "c8b7", "e2f3", "e5f3", "g1g2", "f3h4",
  };
  test::ResetEngineState();
  std::string input = "new\nforce\n";
  for (const char* m : moves) input += std::string(m) + "\n";
  test::RunCommands(input);
  // A refused move would leave ply below 40 and make the counts below meaningless.
  ASSERT_EQ(ply, 40);
  std::string undos;
  for (int i = 0; i < 40; ++i) undos += "undo\n";
  // The 41st undo finds ply 0 and must give the single error line.
  const std::string out = test::RunCommands(undos + "undo\n");
  EXPECT_EQ(test::Count(out, "Undoing move"), 40);
  EXPECT_EQ(test::Replies(out, "ERROR"), std::vector<std::string>{"ERROR: no moves to take back"});
  // Half-move 22 is Black's 11th move; likewise e8c8 is half-move 14 (7...) and e1g1 is half-move
  // 11 (6.).
  EXPECT_NE(out.find("Undoing move 11... b2-a1q\n"), std::string::npos);
  EXPECT_NE(out.find("Undoing move 7... 0-0-0 \n"), std::string::npos);
  EXPECT_NE(out.find("Undoing move 6. e1-g1 \n"), std::string::npos);
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(PositionToFen(), kStartFen);
  EXPECT_TRUE(SameKey(RecomputeKey(false), hashHistory[0]));
  EXPECT_TRUE(PositionIsConsistent());
  // The start position's key as a fresh set-up draws it.
  const HashKey gameStartKey = hashHistory[0];
  // This set-up writes hashHistory[0] anew, which is why the key was copied first.
  ASSERT_TRUE(SetupFromFen(kStartFen));
  EXPECT_TRUE(SameKey(hashHistory[0], gameStartKey));
}

}  // namespace
}  // namespace quintar
