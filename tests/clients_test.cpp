// What the clients other than xboard rely on: a game that exists from the
// first command that needs one, "white" and "black" naming the side to
// move, "setboard" with the whole FEN, and "ping".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/engineturn.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/board_helpers.h"
#include "tests/engine_process.h"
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
       kMaxDepthLimit, kDefaultMoveBudgetMs, 1},
      {"st before a move", "st 3\nforce\ng1f3\n",
       "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", 1, kMaxDepthLimit, 3000, 1},
      {"an undo first", "sd 2\nundo\n", kStartFen, 0, 2, kDepthOnlyBudget, 1},
      {"edit first", "force\nedit\nKe1\nc\nKe8\n.\n", "4k3/8/8/8/8/8/8/4K3 w - -", 1,
       kMaxDepthLimit, kDefaultMoveBudgetMs, 2},
      {"a node rate before a move", "nps 1000\nst 20\nforce\ng1f3\n",
       "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", 1, kMaxDepthLimit, 20000, 1},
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
  // A clock sent before the first game gives the budget it gives after "new".
  test::ResetEngineState();
  test::RunCommands("new\nlevel 40 5 0\ntime 12000\n");
  const i32 budgetAfterNew = moveTimeBudget;
  test::ResetEngineState();
  test::RunCommands("level 40 5 0\ntime 12000\nforce\ne2e4\n");
  EXPECT_EQ(moveTimeBudget, budgetAfterNew);
  EXPECT_NE(moveTimeBudget, kDefaultMoveBudgetMs);
  // "memory" sizes the table of the game that the first move starts (for
  // 1 MB the smallest table), and "nps" before it holds in it.
  test::ResetEngineState();
  std::string out = test::RunCommands("memory 1\nnps 500\nforce\ne2e4\n");
  EXPECT_NE(out.find("Choosing default nrTtBits 8\n"), std::string::npos) << out;
  EXPECT_EQ(nodesPerSecond, 500);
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
      {"black, edit, white, black",
       "new\nforce\nblack\nedit\n#\nKe1\nRh1\nc\nKe8\nPe7\n.\nwhite\nblack\n",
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

// "setboard" takes the whole FEN: side, rights, en-passant square and both
// clocks, and leaves force mode and the engine's colour as they were.
TEST(Clients, SetboardTakesTheWholeFen) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 31",
      "8/5k2/8/3pP3/8/8/8/4K3 w - d6 0 57",
  };
  for (const char* fen : fens) {
    test::ResetEngineState();
    test::RunCommands("new\nforce\nsetboard " + std::string(fen) + "\n");
    EXPECT_EQ(PositionToFullFen(), fen);
    EXPECT_EQ(ply, 0) << fen;
    EXPECT_EQ(forceMode, 1) << fen;
    EXPECT_EQ(engineColor, kBlack) << fen;
    EXPECT_TRUE(PositionIsConsistent()) << fen;
  }
  // Four fields: the clocks of a game's start; moves after it count on.
  test::ResetEngineState();
  test::RunCommands("setboard 4k3/8/8/8/8/8/4P3/4K3 b - -\nforce\ne8d7\ne2e4\n");
  EXPECT_EQ(PositionToFullFen(), "8/3k4/8/8/4P3/8/8/4K3 b - e3 0 2");
  // A python-chess game: new, force, setboard, the moves, go.
  test::ResetEngineState();
  const std::string out =
      test::RunLoop("new\nforce\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\ne8d7\nsd 2\ngo\n");
  EXPECT_EQ(Replies(out, "Error"), std::vector<std::string>{}) << out;
  ASSERT_EQ(test::EngineMoves(out).size(), 1u) << out;
  EXPECT_EQ(ply, 2);
  EXPECT_EQ(MoverAt(1), kWhite);
}

// A FEN that cannot be read, or that no game can reach, is refused the
// protocol's way and leaves the position and its game record as they were.
TEST(Clients, SetboardRefusesWhatNoGameReaches) {
  const char* const refused[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",           // PyChess's way to end its analysis
      "4k3/8/8/8/8/8/8/8 w - - 0 1",         // no White king
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk",  // a seventh field
      "4k3/8/8/8/8/8/8/4K3 w - - x 1",       // a clock that is no number
      "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",      // Black in check, White to move
      "4k3/8/8/8/8/8/8/R3K3 w K - 0 1",      // a right without its rook
      "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",      // an en-passant square without its pawn
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",  // a short rank
      "",
  };
  for (const char* fen : refused) {
    test::ResetEngineState();
    test::RunCommands("new\nforce\ne2e4\n");
    const std::string before = PositionToFullFen();
    const HashKey key = hashHistory[ply];
    const std::string out = test::RunCommands("setboard " + std::string(fen) + "\n");
    // The FEN is named: PyChess shows the line to its user unless it names
    // the empty board it sends to end an analysis.
    const std::string told = *fen ? "tellusererror Illegal position: " + std::string(fen)
                                  : "tellusererror Illegal position";
    EXPECT_EQ(Replies(out, "tellusererror"), std::vector<std::string>{told}) << fen;
    EXPECT_EQ(test::Replies(out, "# setboard refused: ").size(), 1u) << fen;
    EXPECT_EQ(PositionToFullFen(), before) << fen;
    EXPECT_EQ(ply, 1) << fen;
    EXPECT_TRUE(SameKey(hashHistory[ply], key)) << fen;
  }
}

// The halfmove clock of the FEN counts for the fifty-move rule: with 99
// half-moves gone, every quiet move of the queen draws.
TEST(Clients, TheFensHalfmoveClockCountsForTheFiftyMoveRule) {
  struct Case {
    int clock;
    bool drawn;
  };
  for (const Case& c : {Case{0, false}, Case{99, true}}) {
    test::ResetEngineState();
    const std::string fen = "8/8/8/4k3/8/8/8/KQ6 w - - " + std::to_string(c.clock) + " 70";
    test::RunLoop("new\nforce\nsetboard " + fen + "\nsd 2\ngo\n");
    ASSERT_EQ(ply, 1) << fen;
    if (c.drawn) {
      EXPECT_EQ(rootScore, 0) << fen;
    } else {
      EXPECT_GT(rootScore, 500) << fen;
    }
  }
}

// During analysis a setboard starts the analysis again on the new position;
// one that is refused leaves the analysis on the old one.
TEST(Clients, SetboardDuringAnalysisAnalysesTheNewPosition) {
  test::ResetEngineState();
  std::string out = test::RunLoop("new\npost\nanalyze\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n");
  EXPECT_EQ(analyzeMode, 1);
  EXPECT_EQ(PositionToFen(), "4k3/8/8/8/8/8/4P3/4K3 b - -");
  // The analysis ran again, and the last one searched the Black king's moves.
  EXPECT_EQ(Count(out, "\n 1 "), 2) << out;
  EXPECT_NE(out.find(" e8", out.rfind("\n 1 ")), std::string::npos) << out;

  test::ResetEngineState();
  out = test::RunLoop("new\npost\nanalyze\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n");
  EXPECT_EQ(PositionToFen(), kStartFen);
  EXPECT_EQ(Count(out, "\n 1 "), 2) << out;  // the analysis ran again, on the start position
  EXPECT_EQ(Replies(out, "Error"), std::vector<std::string>{});
}

// Analysis searches without a limit, but after "exit" the game's time
// control and depth limit hold again: a "go" then does not think for hours.
TEST(Clients, AnalysisLeavesTheGamesLimitsAsTheyWere) {
  test::ResetEngineState();
  const std::string out = test::RunLoop("new\nsd 3\nst 2\npost\nanalyze\nexit\n");
  EXPECT_NE(out.find("\n 1 "), std::string::npos) << out;
  EXPECT_EQ(analyzeMode, 0);
  EXPECT_EQ(depthLimit, 3);
  EXPECT_EQ(moveTimeBudget, 2000);
}

// ping=1: "pong N" comes once every earlier line is done; during the
// engine's search that is after its move.
TEST(Clients, PongFollowsTheMoveOfASearchItArrivedDuring) {
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
  test::Send(p, "xboard\nprotover 2\n");
  ASSERT_TRUE(test::ReadUntil(p, "feature done=1\n"));
  EXPECT_NE(p.pending.find("feature ping=1\n"), std::string::npos);
  EXPECT_NE(p.pending.find("feature setboard=1\n"), std::string::npos);
  test::Send(p, "new\nsd 5\ngo\nping 5\n");
  ASSERT_TRUE(test::ReadUntil(p, "pong 5\n"));
  const std::size_t move = p.pending.find("\nmove ");
  ASSERT_NE(move, std::string::npos) << p.pending;
  EXPECT_LT(move, p.pending.find("pong 5\n"));
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
}

}  // namespace
}  // namespace quintar
