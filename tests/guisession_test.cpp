// Sessions as a GUI holds them: lines that arrive while the engine thinks
// (Move Now, a new game, leaving analysis), time limits kept under "st",
// positions set up with Black to move, and no line a GUI could take for a
// move or a claim.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/commandloop.h"
#include "search/timecontrol.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Clock;
using test::MillisecondsSince;

// The engine binary in a fresh working directory, in xboard mode.
test::EngineProcess StartXboardEngine() {
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
  test::Send(p, "xboard\nprotover 2\n");
  EXPECT_TRUE(test::ReadUntil(p, "feature done=1\n"));
  return p;
}

// Reads up to the engine's next "move ..." line; returns it, or "" when
// none came within the limit (a guard against hangs, not a measurement).
std::string NextEngineMove(test::EngineProcess& p, int limitMs = 20000) {
  const Clock::time_point start = Clock::now();
  std::string line;
  while (MillisecondsSince(start) < limitMs) {
    if (!test::ReadUntil(p, "\n", limitMs)) return "";
    const std::size_t end = p.pending.find('\n');
    line = p.pending.substr(0, end);
    p.pending.erase(0, end + 1);
    if (line.rfind("move ", 0) == 0) return line;
  }
  return "";
}

bool InRange(char c, char low, char high) { return c >= low && c <= high; }

// "move " and a move: plain coordinates with a promotion letter (the
// default), or the engine's own move text (quintar.ini plain_moves 0):
// "  0-0  ", " 0-0-0 ", or a blank (the piece letter), from square, '-' or
// 'x', to square and a promotion letter or blank.
bool IsMoveLine(const std::string& line) {
  if (line.rfind("move ", 0) != 0) return false;
  const std::string text = line.substr(5);
  if ((text.size() == 4 || text.size() == 5) && InRange(text[0], 'a', 'h') &&
      InRange(text[1], '1', '8') && InRange(text[2], 'a', 'h') && InRange(text[3], '1', '8')) {
    return text.size() == 4 || std::string("qrbn").find(text[4]) != std::string::npos;
  }
  if (text == "  0-0  " || text == " 0-0-0 ") return true;
  return text.size() == 7 && text[0] == ' ' && InRange(text[1], 'a', 'h') &&
         InRange(text[2], '1', '8') && (text[3] == '-' || text[3] == 'x') &&
         InRange(text[4], 'a', 'h') && InRange(text[5], '1', '8') &&
         std::string(" qrbn").find(text[6]) != std::string::npos;
}

// Every line a GUI reads as a move is a move; none claims an illegal move
// or starts with "Error (" (xboard switches features off on some).
void ExpectNoLineAGuiMisreads(const std::string& transcript) {
  for (const std::string& line : test::Lines(transcript)) {
    if (line.rfind("move", 0) == 0) {
      EXPECT_TRUE(IsMoveLine(line)) << line;
    }
    EXPECT_EQ(line.find("llegal"), std::string::npos) << line;
    EXPECT_NE(line.rfind("Error (", 0), 0u) << line;
  }
}

TEST(GuiSession, MoveNowDuringALongSearchIsAnsweredAtOnceAndThePlayGoesOn) {
  test::EngineProcess p = StartXboardEngine();
  test::Send(p, "new\nst 30\npost\ne2e4\n");
  ASSERT_TRUE(test::ReadUntil(p, " 3 "));  // thinking
  Clock::time_point asked = Clock::now();
  test::Send(p, "?\n");
  const std::string first = NextEngineMove(p);
  EXPECT_NE(first, "");
  EXPECT_LT(MillisecondsSince(asked), 1000);

  // The engine still plays Black: the next move is answered, and a "?"
  // with no search running changes nothing.
  test::Send(p, "?\nd2d4\n");
  p.pending.clear();
  ASSERT_TRUE(test::ReadUntil(p, " 3 "));
  asked = Clock::now();
  test::Send(p, "?\n");
  EXPECT_NE(NextEngineMove(p), "");
  EXPECT_LT(MillisecondsSince(asked), 1000);
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  ExpectNoLineAGuiMisreads(p.transcript);
}

TEST(GuiSession, NewForceResultAndQuitEndASearchWithoutAMove) {
  for (const char* line : {"force", "new", "result 1-0 {White resigns}", "quit"}) {
    test::EngineProcess p = StartXboardEngine();
    test::Send(p, "new\nst 30\npost\ne2e4\n");
    ASSERT_TRUE(test::ReadUntil(p, " 3 ")) << line;
    const Clock::time_point sent = Clock::now();
    test::Send(p, std::string(line) + "\nping 7\n");
    if (std::string(line) != "quit") {
      EXPECT_TRUE(test::ReadUntil(p, "pong 7\n", 5000)) << line;
    }
    EXPECT_EQ(test::FinishEngine(p), 0);
    EXPECT_LT(MillisecondsSince(sent), 5000) << line;
    EXPECT_EQ(test::LinesStartingWith(p.transcript, "move "), std::vector<std::string>{}) << line;
  }
}

TEST(GuiSession, AnalysisEndsOnExitAndQuitEndsTheProcessAtOnce) {
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
  test::Send(p, "new\nanalyze\n");
  ASSERT_TRUE(test::ReadUntil(p, " 4 "));
  // "." asks for a status line: the analysis goes on.
  test::Send(p, ".\n");
  ASSERT_TRUE(test::ReadUntil(p, " 6 "));
  usleep(300 * 1000);
  const Clock::time_point sent = Clock::now();
  test::Send(p, "exit\n");
  // The prompt of the next line comes back once "exit" is carried out.
  p.pending.clear();
  test::Send(p, "ping 3\n");
  ASSERT_TRUE(test::ReadUntil(p, "> pong 3\n", 5000));
  EXPECT_LT(MillisecondsSince(sent), 1000);
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  EXPECT_LT(MillisecondsSince(sent), 2000);
}

TEST(GuiSession, AnalysisStartsAgainAfterAMoveAnUndoAndANewGame) {
  test::EngineProcess p = StartXboardEngine();
  test::Send(p, "new\nforce\npost\nanalyze\n");
  ASSERT_TRUE(test::ReadUntil(p, " 3 "));
  // After e2e4 the lines show Black's replies.
  p.pending.clear();
  test::Send(p, "e2e4\n");
  ASSERT_TRUE(test::ReadUntil(p, "\n 5 "));
  const std::size_t depth4 = p.pending.find("\n 4 ");
  ASSERT_NE(depth4, std::string::npos) << p.pending;
  int depth = 0, score = 0, centiseconds = 0;
  unsigned long nodes = 0;
  char from[3] = "";
  ASSERT_EQ(std::sscanf(p.pending.c_str() + depth4, "%d %d %d %lu %2s", &depth, &score,
                        &centiseconds, &nodes, from),
            5);
  EXPECT_TRUE(from[1] == '7' || from[1] == '8') << p.pending;
  p.pending.clear();
  test::Send(p, "undo\n");
  ASSERT_TRUE(test::ReadUntil(p, "Undoing move 1."));
  ASSERT_TRUE(test::ReadUntil(p, " 3 "));
  p.pending.clear();
  test::Send(p, "new\n");
  ASSERT_TRUE(test::ReadUntil(p, " 3 "));
  test::Send(p, "exit\nquit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  // Analysis never plays a move of its own.
  EXPECT_EQ(test::LinesStartingWith(p.transcript, "move "), std::vector<std::string>{});
  ExpectNoLineAGuiMisreads(p.transcript);
}

TEST(GuiSession, StOneMovesWithinItsSecond) {
  // The start position with the table size xboard asks for by default
  // (84 MB, set up before the first move), and a middlegame set up the way
  // xboard does.
  const std::vector<std::string> setUps = {
      "memory 68\nnew\n",
      "new\nforce\nedit\n#\nRa1\nBc1\nQd1\nRf1\nKg1\nPa2\nPb2\nPc2\nNd2\nBe2\nPf2\nPg2\nPh2\nNf3\n"
      "Pd4\nc\nRa8\nBc8\nQd8\nRf8\nKg8\nPa7\nPb7\nPf7\nPg7\nPh7\nNc6\nBd6\nNf6\nPe6\nPd5\n.\n",
  };
  for (const std::string& setUp : setUps) {
    test::EngineProcess p = StartXboardEngine();
    test::Send(p, setUp + "st 1\ntime 100\notim 100\n");
    for (int turn = 0; turn < 3; ++turn) {
      const Clock::time_point sent = Clock::now();
      test::Send(p, "go\n");
      EXPECT_NE(NextEngineMove(p), "") << setUp;
      EXPECT_LT(MillisecondsSince(sent), 2000) << setUp;
      test::Send(p, "force\n");
    }
    test::Send(p, "quit\n");
    EXPECT_EQ(test::FinishEngine(p), 0);
    ExpectNoLineAGuiMisreads(p.transcript);
  }
}

// xboard's set-up without setboard, Black to move: force, a2a3, edit, the
// pieces, ".". The position keeps Black to move whatever follows.
const std::string kBlackToMoveSetUp =
    "new\nforce\na2a3\nedit\n#\nKe1\nRh1\nPe4\nc\nKe8\nBc8\nPh7\n.\n";
const char* const kBlackToMoveFen = "2b1k3/7p/8/8/4P3/8/8/4K2R b K -";

TEST(GuiSession, XboardsSetUpWithBlackToMoveKeepsBlackToMove) {
  struct Case {
    const char* name;
    const char* after;  // lines after the set-up
    const char* fen;    // position then
  };
  const Case cases[] = {
      {"set-up alone", "", kBlackToMoveFen},
      {"white and black", "white\nblack\n", kBlackToMoveFen},
      {"the opponent's black move", "c8d7\n", "4k3/3b3p/8/8/4P3/8/8/4K2R w K -"},
      {"undo of that move", "c8d7\nundo\n", kBlackToMoveFen},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    const std::string out = test::RunCommands(kBlackToMoveSetUp + c.after);
    EXPECT_EQ(PositionToFen(), c.fen) << c.name;
    EXPECT_EQ(out.find("Error"), std::string::npos) << c.name << out;
  }

  // The engine playing White after the opponent's black move plays White;
  // playing Black from the set-up, it plays Black.
  test::ResetEngineState();
  std::string out = test::RunLoop(kBlackToMoveSetUp + "c8d7\nwhite\nsd 2\ngo\n");
  ASSERT_EQ(test::EngineMoves(out).size(), 1u) << out;
  EXPECT_EQ(sideToMove, kBlack);
  EXPECT_EQ(ply, 2);
  test::ResetEngineState();
  out = test::RunLoop(kBlackToMoveSetUp + "black\nsd 2\ngo\n");
  ASSERT_EQ(test::EngineMoves(out).size(), 1u) << out;
  EXPECT_EQ(sideToMove, kWhite);
  EXPECT_EQ(ply, 1);
  ExpectNoLineAGuiMisreads(out);
}

TEST(GuiSession, EditBeforeAnyNewGameGivesASoundSearch) {
  test::ResetEngineState();
  const std::string out = test::RunLoop("edit\n#\nKe1\nQd1\nPe2\nc\nKe8\nPe7\n.\nsd 3\npost\ngo\n");
  EXPECT_EQ(test::EngineMoves(out).size(), 1u) << out;
  ExpectNoLineAGuiMisreads(out);
}

TEST(GuiSession, InputMovesAreRefusedWhileThePositionIsUnplayable) {
  // White to move, Black's king in check from the queen: Qxe8 would take it.
  test::ResetEngineState();
  const std::string out = test::RunCommands("new\nforce\nedit\n#\nKe1\nQe2\nc\nKe8\n.\ne2e8\n");
  EXPECT_EQ(PositionToFen(), "4k3/8/8/8/8/8/4Q3/4K3 w - -");
  EXPECT_EQ(ply, 0);
  const std::vector<std::string> errors = test::Replies(out, "Error (");
  ASSERT_EQ(errors.size(), 1u) << out;
  EXPECT_EQ(errors[0].find("llegal"), std::string::npos);
}

TEST(GuiSession, TimeKeepsTheStLimitAndCountsAMissingNumberAsAnEmptyClock) {
  struct Case {
    const char* lines;
    i32 budget;
  };
  const Case cases[] = {
      {"st 1\ntime 100\n", 1000},                  // xboard's -st 1: the full second
      {"st 5\ntime 300\n", 3000},                  // the clock holds less
      {"st 1\nlevel 40 5 0\ntime 30000\n", 3000},  // a level ends the st limit
      {"level 40 5 0\ntime 30000\ntime\n", 0},     // no number: an empty clock
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    timeAdjust = 0;
    test::RunCommands(c.lines);
    EXPECT_EQ(moveTimeBudget, c.budget) << c.lines;
  }
}

}  // namespace
}  // namespace quintar
