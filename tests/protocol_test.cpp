// The command loop: replies byte for byte, the prompt and unknown-command
// rules, the settings each command changes, and a scripted GUI session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/engineturn.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Count;
using test::EngineMoves;
using test::Replies;
using test::ResetEngineState;

const std::string kPrompt = "\n> ";
const std::string kCounters = "Allocated move lists: 0\nAllocated path moves: 0\n";
const std::string kFeatures =
    "feature colors=1\n"
    "feature myname=\"Quintar 1.30wb TK by T.Kestrel\"\n"
    "feature time=1\n"
    "feature pause=0\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature reuse=0\n"
    "feature draw=1\n"
    "feature random=0\n"
    "feature variants=\"normal\"\n"
    "feature setboard=1\n"
    "feature ping=1\n"
    "feature ics=1\n"
    "feature memory=1\n"
    "feature name=1\n"
    "feature analyze=1\n"
    "feature nps=1\n"
    "feature done=1\n";

// What the engine printed after its start-up lines.
std::string AfterStartup(const std::string& input) {
  const test::ProcessResult run = test::RunEngine(input);
  EXPECT_EQ(run.status, 0);
  const std::string marker = "Type 'quit' to terminate\n\n" + kPrompt;
  const std::size_t at = run.output.find(marker);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? run.output : run.output.substr(at + marker.size());
}

std::string Commands(const std::string& input) { return test::RunCommands(input); }

TEST(Protocol, RepliesAreWrittenExactly) {
  struct Case {
    const char* input;
    std::string output;
  };
  const Case cases[] = {
      // xboard: the prompt once, before the command, then never again.
      {"xboard\nprotover 2\nping 3\n", kPrompt + "feature done=0\n" + kFeatures + "pong 3\n"},
      // An empty line gets neither a prompt nor a reply.
      {"\n\nping 1\n", kPrompt + "pong 1\n"},
      {"post\nnopost\n", kPrompt + "Thinking output (pv lines) is on\n" + kPrompt +
                             "Thinking output (pv lines) is off\n"},
      {"variant normal\nvariant suicide\nvariant\n",
       kPrompt + kPrompt + "unknown variant\n" + kPrompt + "unknown variant\n"},
      {"name Hal 9000\n", kPrompt + "opponent's name is Hal\n"},
      {"ics chess.example\nname Hal\nics -\nname Bob\n",
       kPrompt + kPrompt + "opponent's name is Hal\ntellics say Quintar is playing Hal\n" +
           kPrompt + kPrompt + "opponent's name is Bob\n"},
      {"told good game\n", kPrompt + "tellics kibitz good game\n\ntellics draw\n"},
      {"sd 300\n", kPrompt + "\ndepth set to 300\n"},
      // A declined draw offer gets no answer at all, in ICS mode too: a GUI
      // takes any line about the draw for its acceptance.
      {"draw\n", kPrompt},
      {"ics host\ndraw\n", kPrompt + kPrompt},
      // Silent commands, and unknown words before any move.
      {"computer\neasy\nhard\nrandom\naccepted x\nrejected y\nrating 2000 1900\nwhispered a\n"
       "otim 100\nlevel 40 5 0\nst 3\nforce\nresult 1-0\nhint\nbk\nexit\n",
       ""},
      // The word after "ping" may be anything; only its number counts.
      {"ping 42 extra\n", kPrompt + "pong 42\n"},
  };
  for (const Case& c : cases) {
    std::string expected = c.output;
    if (expected.empty()) {
      for (const char* p = c.input; *p; ++p) {
        if (*p == '\n') expected += kPrompt;
      }
    }
    EXPECT_EQ(AfterStartup(c.input), expected + kCounters) << c.input;
  }
}

TEST(Protocol, BlackCountsAsAMoveEntered) {
  // Unknown words are answered from then on.
  EXPECT_EQ(Replies(AfterStartup("bk\nblack\nbk\n"), "Error"),
            std::vector<std::string>{"Error (unknown command): bk"});
}

TEST(Protocol, QuitInIcsModeAlsoTellsTheServer) {
  EXPECT_EQ(AfterStartup("ics host\nquit\n"),
            kPrompt + kPrompt + "\nquintar terminating!\ntellics say quintar terminating!\n");
}

TEST(Protocol, UnknownWordsAreAnsweredOnlyOnceAMoveWasEntered) {
  const std::string out = AfterStartup("new\nforce\nhint\nusermove e2e4\ne2e4\nhint\nexit\n0-0\n");
  EXPECT_EQ(Replies(out, "Error"), (std::vector<std::string>{"Error (unknown command): hint",
                                                             "Error (unknown command): exit",
                                                             "Error (unknown command): 0-0"}));
}

TEST(Protocol, TheTailOfALineLongerThan255CharactersIsDropped) {
  const std::string first = "ping 5" + std::string(249, ' ');  // 255 characters
  EXPECT_EQ(AfterStartup(first + "ping 6\nping 7\n"),
            kPrompt + "pong 5\n" + kPrompt + "pong 7\n" + kCounters);
  // A chess server's chat line: a word in its tail never becomes a move.
  const std::string chat = "whispered" + std::string(246, ' ') + "e2e4\n";
  const std::string out = AfterStartup("xboard\nnew\n" + chat + "ping 1\n");
  EXPECT_EQ(EngineMoves(out), std::vector<std::string>{}) << out;
  EXPECT_NE(out.find("pong 1\n"), std::string::npos);
}

TEST(Protocol, ALineWithANulByteIsRefusedWhole) {
  const std::string input = "xboard\nnew\nforce\ne2" + std::string(1, '\0') + "e4\nping 1\n";
  const std::string out = AfterStartup(input);
  EXPECT_EQ(Replies(out, "Error"),
            std::vector<std::string>{"Error (NUL byte in input): line ignored"});
  EXPECT_NE(out.find("pong 1\n"), std::string::npos);
}

TEST(Protocol, CommandsSetTheirSettings) {
  ResetEngineState();
  Commands("sd 300\n");
  EXPECT_EQ(depthLimit, 44);
  EXPECT_EQ(moveTimeBudget, 33554432);
  Commands("sd -3\nst 5\n");
  EXPECT_EQ(depthLimit, -3);
  EXPECT_EQ(moveTimeBudget, 5000);
  Commands("st\nsd\n");  // without a number nothing changes
  EXPECT_EQ(moveTimeBudget, 5000);
  EXPECT_EQ(depthLimit, -3);
  Commands("st 9999999\n");  // beyond the 32-bit range of milliseconds
  EXPECT_EQ(moveTimeBudget, 2147483647);

  // level 40 5 0 and time 30000 with timeAdjust 70: a thirtieth of the clock.
  Commands("level 40 5 0\ntime 30000\n");
  EXPECT_EQ(levelMoves, 40);
  EXPECT_EQ(levelIncrementMs, 0);
  EXPECT_EQ(clockTime, 30000);
  EXPECT_EQ(moveTimeBudget, 10000);
  timeAdjust = 0;
  Commands("time 30000\notim 1234\n");
  EXPECT_EQ(moveTimeBudget, 3000);
  EXPECT_EQ(opponentTime, 1234);
  Commands("level 40 5 2\ntime 30000\n");
  EXPECT_EQ(moveTimeBudget, 5000);

  Commands("ics -\n");
  EXPECT_EQ(icsMode, 0);
  Commands("ics freechess.example\n");
  EXPECT_EQ(icsMode, 1);
  Commands("ics -\nxboard\nnopost\n");
  EXPECT_EQ(xboardMode, 1);
  EXPECT_EQ(postThinking, 0);

  Commands("black\n");
  EXPECT_EQ(engineColor, kWhite);
  EXPECT_EQ(moveCount, 1);
  Commands("white\n");
  EXPECT_EQ(engineColor, kBlack);
  bookthinkerMode = 1;
  Commands("white\n");
  EXPECT_EQ(engineColor, kWhite);
  Commands("black\n");
  EXPECT_EQ(engineColor, kBlack);
  EXPECT_EQ(moveCount, 2);
  forceMode = 0;
  Commands("white\nresult 1-0 {White mates}\n");
  EXPECT_EQ(engineColor, kBlack);
  EXPECT_EQ(forceMode, 1);  // the game is over: no search starts

  // "?" with no search running changes nothing.
  forceMode = 0;
  searchStop = 0;
  const Color color = engineColor;
  Commands("?\n");
  EXPECT_EQ(engineColor, color);
  EXPECT_EQ(forceMode, 0);
  EXPECT_EQ(moveNowRequest, 0);
  EXPECT_EQ(searchStop, 0);
}

TEST(Protocol, MemoryAfterAnOptionOrAConfiguredSizeChangesNothing) {
  std::string out = test::RunEngine("memory 100\nnew\n", {"-hash-6"}).output;
  EXPECT_NE(out.find("Choosing default nrTtBits 17\n"), std::string::npos);

  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*use_hashsize 3\n");
  out = test::RunEngine("new\nmemory 100\nnew\n", {}, dir).output;
  EXPECT_EQ(Count(out, "Choosing default nrTtBits 16\n"), 2);

  // The size of the running game stays; the next "new" takes the new one
  // (for 1 MB the smallest table).
  out = test::RunEngine("new\nmemory 1\nnew\n").output;
  const std::size_t first = out.find("Choosing default nrTtBits 19\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Choosing default nrTtBits 8\n", first), std::string::npos);
}

TEST(Protocol, DrawOffersAreAcceptedWhenTheScoreIsBadOrADrawWasOffered) {
  struct Case {
    i16 score;
    int acceptable;
    bool accepted;
  };
  const Case cases[] = {{-300, 0, true}, {-299, 0, false}, {500, 1, true}, {-1000, 0, true}};
  for (const Case& c : cases) {
    ResetEngineState();
    rootScore = c.score;
    drawAcceptable = c.acceptable;
    const std::string out = Commands("draw\n");
    EXPECT_EQ(out, c.accepted ? "\n> \noffer draw\n" : "\n> ") << c.score;
  }
  ResetEngineState();
  icsMode = 1;
  rootScore = -400;
  EXPECT_EQ(Commands("draw\n"), "\n> \noffer draw\ntellics say offer draw\n");
}

TEST(Protocol, GoStartsTheGameAndSplitsTheMoveCount) {
  ResetEngineState();
  Commands("new\nforce\n");
  moveCount = 6;
  Commands("go\n");
  EXPECT_EQ(moveCount, 3);
  EXPECT_EQ(movesToControl, 37);
  EXPECT_EQ(moveTimeBudget, kDefaultMoveBudgetMs + 3);
  EXPECT_EQ(forceMode, 0);
  EXPECT_EQ(engineColor, kWhite);

  // "go" without "new" initialises the game itself, once.
  ResetEngineState();
  const std::string out = Commands("go\nforce\ngo\n");
  EXPECT_EQ(Count(out, "Choosing default nrTtBits"), 1);
  EXPECT_EQ(gameInitialised, 1);
  EXPECT_EQ(PositionToFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

TEST(Protocol, A2A3IsAnOrdinaryMoveAndGoKeepsTheSideToMove) {
  ResetEngineState();
  Commands("new\na2a3\n");
  EXPECT_EQ(ply, 1);
  EXPECT_EQ(sideToMove, kBlack);
  Commands("go\n");
  EXPECT_EQ(sideToMove, kBlack);
  EXPECT_EQ(engineColor, kBlack);
}

TEST(Protocol, A2A3AsTheFirstMoveIsAnswered) {
  const std::string out = AfterStartup("new\nsd 2\na2a3\n");
  const std::vector<std::string> moves = EngineMoves(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  // A black move from the start position: from rank 7 or 8 ("move g8f6").
  const char fromRank = moves[0][6];
  EXPECT_TRUE(fromRank == '7' || fromRank == '8') << moves[0];
}

TEST(Protocol, ExitEndsAnalyzeMode) {
  ResetEngineState();
  // The end of the input ends the analysis; the game's limits (here the
  // new game's default budget) come back when it ends.
  const std::string out = Commands("new\nanalyze\n");
  EXPECT_EQ(analyzeMode, 1);
  EXPECT_EQ(forceMode, 1);
  EXPECT_EQ(depthLimit, 96);
  EXPECT_EQ(moveTimeBudget, kDefaultMoveBudgetMs);
  EXPECT_NE(out.find(" 1 "), std::string::npos) << out;
  Commands("exit\n");
  EXPECT_EQ(analyzeMode, 0);
  EXPECT_EQ(ply, 0);
}

// The moves of a game (20 moves, 40 plies) with castling on both wings, an
// en-passant capture and a capturing promotion.
const char* const kGameMoves[] = {
    "e2e4", "d7d5",  "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8g4", "f1e2", "b8c6",
    "e1g1", "d8d6",  "b1c3", "e8c8", "d2d3", "d5d4", "c1g5", "d4c3", "g5f6", "c3b2",
    "f6e7", "b2a1q", "d1a1", "d6b4", "a1b1", "b4b1", "f1b1", "f8e7", "h2h3", "g4h5",
    "g2g4", "h5g6",  "f3e5", "c6e5", "b1b7", "c8b7", "e2f3", "e5f3", "g1g2", "f3h4",
};
const char* const kGameFen = "3r3r/pkp1b1pp/6b1/8/6Pn/3P3P/P1P2PK1/8 w - -";

TEST(Protocol, AScriptedGuiSessionKeepsTheExactGame) {
  ResetEngineState();
  std::string input =
      "xboard\nprotover 2\nnew\nlevel 40 5 0\npost\ntime 30000\notim 30000\nforce\n";
  for (const char* move : kGameMoves) input += std::string(move) + "\n";
  const std::string out = test::RunLoop(input);
  EXPECT_EQ(Replies(out, "Error"), std::vector<std::string>{});
  EXPECT_EQ(EngineMoves(out), std::vector<std::string>{});
  EXPECT_EQ(ply, 40);
  EXPECT_EQ(moveCount, 40);
  EXPECT_EQ(PositionToFen(), kGameFen);
  EXPECT_STREQ(MoveTextAt(10), " e1-g1 ");  // White's castling, engine Black
  EXPECT_STREQ(MoveTextAt(13), " 0-0-0 ");  // Black's castling in force mode
  EXPECT_STREQ(MoveTextAt(4), " e5-f6 ");   // en passant
  EXPECT_STREQ(MoveTextAt(21), " b2-a1q");  // capturing promotion
  const HashKey gameKey = hashHistory[ply];

  // A move that does not fit the position is refused and changes nothing.
  const std::string refused = test::RunLoop("e2e4\nd3d5\n");
  EXPECT_EQ(Replies(refused, "Illegal move"),
            (std::vector<std::string>{"Illegal move: e2e4", "Illegal move: d3d5"}));
  EXPECT_EQ(PositionToFen(), kGameFen);
  EXPECT_EQ(ply, 40);
  EXPECT_EQ(moveCount, 40);
  EXPECT_TRUE(SameKey(hashHistory[ply], gameKey));

  // The same position set up from scratch has the same key.
  ASSERT_TRUE(SetupFromFen(kGameFen));
  EXPECT_TRUE(SameKey(hashHistory[0], gameKey));
}

}  // namespace
}  // namespace quintar
