// What the clients other than xboard rely on: a game that exists from the
// first command that needs one, "white" and "black" naming the side to
// move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "engine/commandloop.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Count;
using test::Replies;

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The mover of the move made from ply p of the game record, seen from the
// position now on the board.
Color MoverAt(int p) { return (ply - p) % 2 == 1 ? !sideToMove : sideToMove; }

// Commands before any "new" act on the game that a "new" would have
// started: the start position, the table, and the settings sent before.
TEST(Clients, TheGameExistsFromTheFirstCommandThatNeedsIt) {
  struct Case {
    const char* name;
    const char* lines;
    const char* fen;  // the position afterwards
    int force;
    int depth;
    i32 budget;
    int tables;  // table set-ups printed: one, and one more for edit mode's own
  };
  const Case cases[] = {
      // GNOME Chess: no "protover", no "new".
      {"moves in force mode", "xboard\nrandom\nsd 4\nforce\ne2e4\ne7e5\n",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", 1, 4, kDepthOnlyBudget, 1},
      // A terminal user: the engine plays Black, as after "new".
      {"a move alone", "e2e4\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0,
       kMaxDepthLimit, 0, 1},
      {"st before a move", "st 3\nforce\ng1f3\n",
       "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", 1, kMaxDepthLimit, 3000, 1},
      {"an undo first", "sd 2\nundo\n", kStartFen, 0, 2, kDepthOnlyBudget, 1},
      {"edit first", "force\nedit\nKe1\nc\nKe8\n.\n", "4k3/8/8/8/8/8/8/4K3 w - -", 1,
       kMaxDepthLimit, 0, 2},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    const std::string out = test::RunCommands(c.lines);
    EXPECT_EQ(PositionToFen(), c.fen) << c.name;
    EXPECT_EQ(gameInitialised, 1) << c.name;
    EXPECT_EQ(forceMode, c.force) << c.name;
    EXPECT_EQ(engineColor, kBlack) << c.name;
    EXPECT_EQ(depthLimit, c.depth) << c.name;
    EXPECT_EQ(moveTimeBudget, c.budget) << c.name;
    // The set-up lines once, and nothing taken for a refusal.
    EXPECT_EQ(Count(out, "Initializing transposition table"), c.tables) << c.name << out;
    EXPECT_EQ(Replies(out, "Error"), std::vector<std::string>{}) << c.name;
  }
}

TEST(Clients, SettingsBeforeTheFirstGameShapeIt) {
  // "memory" sizes the table of the game that the first move starts.
  test::ResetEngineState();
  std::string out = test::RunCommands("memory 5\nforce\ne2e4\n");
  EXPECT_NE(out.find("Choosing default nrTtBits 17\n"), std::string::npos) << out;
  // Lines that need no game start none.
  test::ResetEngineState();
  out = test::RunCommands("xboard\nprotover 2\npost\nsd 3\nlevel 40 5 0\nping 1\n");
  EXPECT_EQ(gameInitialised, 0);
  EXPECT_EQ(Count(out, "Initializing transposition table"), 0);
}

// A depth sent before the game is searched to; the engine answers a move
// with a searched move of the other side, and Scid's analysis without
// "new" analyses the start position.
TEST(Clients, AGameWithoutNewIsPlayedAndAnalysed) {
  const std::string played = test::RunEngine("xboard\nsd 3\npost\nforce\ne2e4\ngo\n").output;
  EXPECT_NE(played.find("\n 3 "), std::string::npos) << played;
  const std::vector<std::string> moves = test::EngineMoves(played);
  ASSERT_EQ(moves.size(), 1u) << played;
  const std::string analysed =
      test::RunEngine("xboard\nprotover 2\nponder off\npost\nanalyze\n").output;
  EXPECT_NE(analysed.find("\n 1 "), std::string::npos) << analysed;
  EXPECT_EQ(Replies(analysed, "tellusererror"), std::vector<std::string>{});
  for (const std::string& out : {played, analysed}) {
    EXPECT_EQ(Replies(out, "Error ("), std::vector<std::string>{}) << out;
    EXPECT_EQ(Count(out, "Initializing transposition table"), 1) << out;
  }
}

// "white" and "black" name the side to move; the engine plays the other
// side and does not start thinking until "go".
TEST(Clients, WhiteAndBlackNameTheSideToMove) {
  struct Case {
    const char* name;
    const char* lines;
    const char* fen;
    Color engine;
  };
  const Case cases[] = {
      {"black at the start", "new\nforce\nblack\n",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", kWhite},
      {"white at the start", "new\nforce\nwhite\n", kStartFen, kBlack},
      // xboard's set-up without setboard: Black to move, no pawn on a2.
      {"black, edit, white, black", "new\nforce\nblack\nedit\n#\nKe1\nRh1\nc\nKe8\nPe7\n.\nwhite\nblack\n",
       "4k3/4p3/8/8/8/8/8/4K2R b K -", kWhite},
      // Mid-game the side changes and the en-passant square goes.
      {"white after a double step", "new\nforce\ne2e4\nwhite\n",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", kBlack},
      {"black when Black is to move", "new\nforce\ne2e4\nblack\n",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", kWhite},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    test::RunCommands(c.lines);
    const HashKey key = hashHistory[ply];
    EXPECT_EQ(PositionToFen(), c.fen) << c.name;
    EXPECT_EQ(engineColor, c.engine) << c.name;
    EXPECT_TRUE(PositionIsConsistent()) << c.name;
    // The key is the one of the same position set up from scratch.
    const int playedPlies = ply;
    ASSERT_TRUE(SetupFromFen(c.fen)) << c.name;
    if (playedPlies == 0) {
      EXPECT_TRUE(SameKey(hashHistory[0], key)) << c.name;
    }
  }
}

// With Black to move the engine's "go" plays Black, and analysis searches
// Black's moves.
TEST(Clients, GoAndAnalysisAfterBlackSearchForBlack) {
  struct Case {
    const char* lines;
    const char* searched;  // what to look for: a move line or thinking lines
  };
  const Case cases[] = {
      {"new\nsd 2\nforce\nblack\ngo\n", "move"},
      {"new\nforce\nblack\nedit\n#\nKe1\nRh1\nc\nKe8\nPe7\n.\nwhite\nblack\nsd 2\ngo\n", "move"},
      {"new\nforce\nblack\npost\nanalyze\n", "thinking"},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    const std::string out = test::RunLoop(c.lines);
    EXPECT_EQ(Replies(out, "Error"), std::vector<std::string>{}) << c.lines;
    if (std::string(c.searched) == "move") {
      ASSERT_EQ(test::EngineMoves(out).size(), 1u) << out;
      ASSERT_GE(ply, 1);
      EXPECT_EQ(MoverAt(ply - 1), kBlack) << c.lines;
    } else {
      // Every thinking line's first move starts on Black's side of the board.
      int lines = 0;
      for (const std::string& line : test::Lines(out)) {
        if (line.size() < 4 || line[0] != ' ' || line[1] < '1' || line[1] > '9') continue;
        ++lines;
        const std::size_t at = line.find_first_of("abcdefgh");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(line[at + 1] == '7' || line[at + 1] == '8') << line;
      }
      EXPECT_GE(lines, 1) << out;
    }
  }
}

}  // namespace
}  // namespace quintar
