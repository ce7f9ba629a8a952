// The searches: quiescence, alpha-beta and the root search with its stop
// rules, result lines and output, and the bound at the end of the stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/alphabeta.h"
#include "search/quiesce.h"
#include "tests/board_helpers.h"
#include "tests/search_helpers.h"

namespace quintar {
namespace {

using test::BeginCapture;
using test::EndCapture;
using test::Lines;
using test::LoadSearchPosition;
using test::RootResult;
using test::SearchToDepth;

// The test names and expected moves below rest on these positions, so a changed square changes the
// expected scores and line counts as well. Mate scores count plies down from 10000: mate on the
// first ply is 9999, on the third 9997, and being mated on the second is -9998.
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black's own pawns on f7, g7 and h7 shut the king in, so the rook check d1d8 is mate.
constexpr const char* kMateInOneFen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
// Either rook may go to the seventh rank first. The king's only reply is h8g8, and the other rook
// then mates on the eighth.
constexpr const char* kMateInTwoFen = "7k/8/8/8/8/8/1R6/R5K1 w - - 0 1";
// Black has the single legal move h8g8, because the white king covers g7 and h7, and a1a8 then
// mates.
constexpr const char* kLosingFen = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";

// Thinking lines start with the two-character depth column and a blank.
std::vector<std::string> ThinkingLines(const std::string& output) {
  // The four leading fields are depth, score, time and nodes; the score alone may be negative.
  // regex_match must cover the whole line, hence the trailing ".*", and notes that begin with
  // "-->" or "#" do not count as thinking lines.
  static const std::regex kThinking("^[ 0-9][0-9] -?[0-9]+ [0-9]+ [0-9]+ .*");
  std::vector<std::string> found;
  for (const std::string& line : Lines(output)) {
    if (std::regex_match(line, kThinking)) found.push_back(line);
  }
  return found;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string TextOf(const Move& move) {
  // The buffer has to hold the move text with its closing zero. The return builds a std::string
  // from it before the array goes out of scope.
  char text[8];
  FormatMoveText(move, text);
  return text;
}

// Stands the current position at ply `target` by copying the set-up entry of
// every stack there, as if a long game had led to it. No moves lead there,
// so a search called at once starts there too (startPly): the evaluation
// reads the last move of the path only two plies below the start.
void LiftToPly(int target) {
  hashHistory[target] = hashHistory[0];
  castlingHistory[target] = castlingHistory[0];
  epSquareHistory[target] = epSquareHistory[0];
  // The last irreversible move is put at the target ply itself, so the fifty-move distance starts
  // at zero. A test that wants a draw by that rule overwrites this entry after the lift.
  lastIrreversibleHistory[target] = static_cast<u16>(target);
  ply = static_cast<u16>(target);
  recordLength = static_cast<u16>(target);
  startPly = static_cast<u16>(target);
}

// A chain of `length` nodes, each for the same move.
MoveNode* ChainOf(const Move& move, int length) {
  // Nodes are put in front of the head, which makes no difference to the order since all hold the
  // same move. Length 0 gives a null path. The caller has to free the chain or hand it to a search
  // as its line.
  MoveNode* head = nullptr;
  for (int i = 0; i < length; ++i) {
    MoveNode* node = NewPathMove(move);
    node->next = head;
    head = node;
  }
  return head;
}

std::string PathText(const MoveNode* path) {
  // Printing leaves the chain alone, so the caller still has to free it afterwards.
  BeginCapture();
  PrintPath(path);
  return EndCapture();
}

// ---------------------------------------------------------------- root search

TEST(RootSearch, MateInOneStopsAtDepthOne) {
  LoadSearchPosition(kMateInOneFen);
  // Flags are set after the position is loaded, because loading puts the search globals back and
  // switches thinking output off.
  postThinking = 1;
  // Both counters are read before the search and compared after it, so a move list or path node
  // that is not given back shows up as a difference.
  const u16 lists = allocatedMoveLists, paths = allocatedPathMoves;
  const RootResult r = SearchToDepth(6);
  EXPECT_EQ(Coordinates(r.best), "d1d8");
  EXPECT_EQ(r.score, 9999);
  EXPECT_EQ(mateFound, 1);
  EXPECT_TRUE(Contains(r.output, "--> Shortest mate found, stop searching\n"));
  // The mate is seen in the first iteration, so one thinking line is printed although six plies
  // were asked for.
  EXPECT_EQ(ThinkingLines(r.output).size(), 1u);
  EXPECT_EQ(allocatedMoveLists, lists);
  EXPECT_EQ(allocatedPathMoves, paths);

  // A second load clears the table and mateFound, so this run has to find the mate again by
  // itself. Without thinking output it must print neither the note nor a line.
  LoadSearchPosition(kMateInOneFen);
  const RootResult quiet = SearchToDepth(6);
  EXPECT_EQ(quiet.score, 9999);
  EXPECT_FALSE(Contains(quiet.output, "-->"));
  EXPECT_TRUE(ThinkingLines(quiet.output).empty());

  // Analysis goes on to the depth asked for and only notes the mate.
  LoadSearchPosition(kMateInOneFen);
  analyzeMode = 1;
  postThinking = 1;
  const RootResult analysis = SearchToDepth(3);
  EXPECT_EQ(analysis.score, 9999);
  EXPECT_EQ(mateFound, 1);
  EXPECT_FALSE(Contains(analysis.output, "-->"));
  EXPECT_EQ(ThinkingLines(analysis.output).size(), 3u);
}

TEST(RootSearch, MateInTwoFoundAtDepthThree) {
  LoadSearchPosition(kMateInTwoFen);
  postThinking = 1;
  const RootResult r = SearchToDepth(8);
  EXPECT_EQ(r.score, 9997);
  const std::string move = Coordinates(r.best);
  // Both first moves mate in the same three plies, so the test accepts either and prints the move
  // on failure.
  EXPECT_TRUE(move == "a1a7" || move == "b2b7") << move;
  EXPECT_EQ(ThinkingLines(r.output).size(), 3u);
  EXPECT_TRUE(Contains(r.output, "--> Shortest mate found, stop searching\n"));
  // The result is stored for the root with the depth reached.
  TtResult stored{};
  // The search has taken back its moves, so the probe looks up the root position. The assertion
  // ends the test on a miss, as the fields below would then be mere defaults.
  ASSERT_TRUE(TtProbe(&stored));
  EXPECT_EQ(stored.flag, kTtFlagExact);
  EXPECT_EQ(stored.depth, 2);
  EXPECT_TRUE(SameMove(stored.move, r.best));
}

TEST(RootSearch, HopelessScoreEndsTheSearch) {
  LoadSearchPosition(kLosingFen);
  postThinking = 1;
  const RootResult r = SearchToDepth(8);
  EXPECT_EQ(Coordinates(r.best), "h8g8");
  // The forced king move and the mating reply make two plies, so the score is -10000 + 2. Depth
  // two is the first to see it, which is why two of the eight iterations print a line.
  EXPECT_EQ(r.score, -9998);
  EXPECT_TRUE(Contains(r.output, "--> Best value loses, stop searching\n"));
  EXPECT_EQ(ThinkingLines(r.output).size(), 2u);

  LoadSearchPosition(kLosingFen);
  // In analysis a lost score does not stop the iterations, so all four depths print their line.
  analyzeMode = 1;
  postThinking = 1;
  const RootResult analysis = SearchToDepth(4);
  EXPECT_FALSE(Contains(analysis.output, "-->"));
  EXPECT_EQ(ThinkingLines(analysis.output).size(), 4u);
}

TEST(RootSearch, NoLegalMoveResults) {
  struct Case {
    const char* fen;
    float lastScore;
    const char* line;  // the result line, or "" for none
  };
  // Stalemate is reported whatever the last score was. For a mated side the line is expected with
  // a last score of 9999 or -9999, while 9998 and 0 expect none on boards that are just as much
  // mate.
  const Case cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0.0f, "1/2-1/2 {Stalemate}\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 9999.0f, "1/2-1/2 {Stalemate}\n"},
      {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 9999.0f, "1-0 {White mates}\n"},
      {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", -9999.0f, "1-0 {White mates}\n"},
      {"6k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", 9999.0f, "0-1 {Black mates}\n"},
      {"6k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", 9998.0f, ""},
      {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 0.0f, ""},
  };
  for (const Case& c : cases) {
    LoadSearchPosition(c.fen);
    lastMoveScore = c.lastScore;
    postThinking = 1;
    // The root search finds no move; the engine's turn writes the result.
    RootResult r;
    // An arbitrary value that must survive the call: with no legal move, neither the score nor the
    // empty best move may be written.
    r.score = 123;
    BeginCapture();
    SearchRoot(5, &r.best, &r.score);
    r.output = EndCapture();
    EXPECT_EQ(r.output, std::string("\n") + c.line) << c.fen;  // the blank line of the tables
    EXPECT_EQ(r.best.from, 0) << c.fen;
    EXPECT_EQ(r.score, 123) << c.fen;
    EXPECT_EQ(forceMode, 1);
    EXPECT_EQ(engineColor, 0);
    // The next search, after an undo say, is not cut short.
    EXPECT_EQ(moveNowRequest, 0);
  }
}

// The first root move after sorting and the stored-move promotion.
Move FirstOrderedRootMove() {
  // This repeats the root's own generation and sorting, so it has to run after the load and before
  // the search, while the tables that steer the ordering are as the root will find them. The
  // position must have at least one move, since list[0] is read without a look at the count. The
  // move is copied out before the list is freed.
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  SortRootMoves(list, count);
  const Move first = list[0];
  FreeMoveList(list);
  return first;
}

TEST(RootSearch, SpentBudgetPlaysTheFirstOrderedMove) {
  LoadSearchPosition(kStartFen);
  const Move expected = FirstOrderedRootMove();
  // With no time at all, the search must still return a move to play, and that is the first one in
  // root order.
  moveTimeBudget = 0;
  postThinking = 1;
  showHashStats = 1;
  // The 77 passed in differs from the expected 0, which shows that the score is really written.
  const RootResult r = SearchToDepth(10, 77);
  EXPECT_TRUE(SameMove(r.best, expected));
  EXPECT_EQ(r.score, 0);
  EXPECT_TRUE(ThinkingLines(r.output).empty());
  // The root alone is counted, and no iteration gets far enough to print a line.
  EXPECT_EQ(nodeCount, 1u);
  EXPECT_TRUE(Contains(r.output, "1 nodes (int:1, leaf:0, quies:0), 0 n/s\n"));
}

TEST(RootSearch, StopRequestSearchesOnlyTheFirstRootMove) {
  LoadSearchPosition(kStartFen);
  const Move expected = FirstOrderedRootMove();
  moveNowRequest = 1;
  postThinking = 1;
  const RootResult r = SearchToDepth(10, 77);
  // The search uses up the request. If it stayed set, the following search would be cut short too.
  EXPECT_EQ(moveNowRequest, 0);
  EXPECT_TRUE(SameMove(r.best, expected));
  EXPECT_EQ(r.score, 0);
  const std::vector<std::string> lines = ThinkingLines(r.output);
  ASSERT_EQ(lines.size(), 1u);
  // Depth 1 fills the two-character column as a blank and a digit, followed by the separating
  // blank.
  EXPECT_EQ(lines[0].substr(0, 3), " 1 ");
  EXPECT_TRUE(Contains(lines[0], TextOf(expected)));
}

TEST(RootSearch, DepthZeroRunsOnlyTheQuiescenceSearch) {
  LoadSearchPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  // A value the loading would not give, so that the check after the search can tell whether depth
  // zero leaves startPly alone.
  startPly = 7;
  postThinking = 1;
  showHashStats = 1;
  const u16 paths = allocatedPathMoves, lists = allocatedMoveLists;
  const RootResult r = SearchToDepth(0, 55);
  EXPECT_EQ(r.output, "\n");  // only the blank line of the working tables
  EXPECT_EQ(r.best.from, 0);
  EXPECT_EQ(r.score, 55);
  EXPECT_EQ(startPly, 7);
  // The quiescence search did run although best move and score stay as passed in. Its line and
  // move lists have to be freed again, as the two counters show.
  EXPECT_GT(quiesNodes, 0u);
  EXPECT_EQ(allocatedPathMoves, paths);
  EXPECT_EQ(allocatedMoveLists, lists);
}

TEST(RootSearch, NegativeDepthRunsNoIteration) {
  LoadSearchPosition(kStartFen);
  const Move expected = FirstOrderedRootMove();
  postThinking = 1;
  // The helper narrows the depth to a signed 8-bit value, where 200 would turn into 200 - 256 =
  // -56. Such a depth must give a usable move, not a crash: the first ordered move with the score
  // that was passed in.
  const RootResult r = SearchToDepth(-56, 42);
  EXPECT_TRUE(SameMove(r.best, expected));
  EXPECT_EQ(r.score, 42);
  EXPECT_TRUE(ThinkingLines(r.output).empty());
  TtResult stored{};
  ASSERT_TRUE(TtProbe(&stored));
  // The root result is stored even though no iteration ran, with depth 0 and not the negative
  // depth.
  EXPECT_EQ(stored.depth, 0);
  EXPECT_EQ(stored.flag, kTtFlagExact);
  EXPECT_EQ(stored.score, 42);
}

TEST(RootSearch, DepthClampForShortBudgetsAndBareSides) {
  LoadSearchPosition("4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1");  // sets both pawns-only flags
  ASSERT_EQ(whitePawnsOnly, 1);
  // The stop request keeps each of these searches short, as only the depth limit matters here. A
  // search clears it, so it is set again before each call.
  moveNowRequest = 1;
  // 2999 is the last budget below the limit of 3000: the 20 plies asked for become 10.
  moveTimeBudget = 2999;
  SearchToDepth(20);
  EXPECT_EQ(maxSearchDepth, 10);
  // It stays until a budget of 3000 or more comes.
  whitePawnsOnly = blackPawnsOnly = 0;
  moveNowRequest = 1;
  SearchToDepth(20);
  EXPECT_EQ(maxSearchDepth, 10);
  moveNowRequest = 1;
  moveTimeBudget = 3000;
  SearchToDepth(20);
  // At exactly 3000 the limit goes back to 96, not to the 20 plies passed in.
  EXPECT_EQ(maxSearchDepth, 96);
}

TEST(RootSearch, StoredMoveThatDoesNotFitIsReported) {
  LoadSearchPosition(kStartFen);
  // Both e4 and e5 are empty in the start position, so no piece could make this move.
  const Move bogus{Sq("e4"), Sq("e5"), 0, 0, kindQuiet};
  TtStore(3, kTtFlagExact, bogus, 10, 100);
  const RootResult r = SearchToDepth(2);
  EXPECT_TRUE(Contains(r.output, "# stored move does not fit the board: " + TextOf(bogus) + "\n"));
  EXPECT_TRUE(Contains(r.output, "# stored moves rejected: 1\n"));
  // Leaving out the first letter catches both "Illegal" and "illegal".
  EXPECT_FALSE(Contains(r.output, "llegal"));
  EXPECT_NE(r.best.from, 0);
}

TEST(RootSearch, HighPlyWarnsAndSearches) {
  LoadSearchPosition(kMateInOneFen);
  LiftToPly(500);
  const RootResult r = SearchToDepth(3);
  EXPECT_TRUE(Contains(r.output, "Warning: startPly too big!\n"));
  EXPECT_EQ(startPly, 455);
  EXPECT_EQ(Coordinates(r.best), "d1d8");
  // Distances are counted from the lowered startPly of 455, not from the real ply 500. The mate is
  // thus 45 + 1 plies away and scores 10000 - 46 = 9954.
  EXPECT_EQ(r.score, kMateValue - 1 - (500 - 455));
}

// ------------------------------------------------------------ time control

TEST(TimeControl, BudgetFromTheClock) {
  // The clock is in hundredths of a second, the increment in whole seconds and the expected budget
  // in milliseconds.
  struct Case {
    int centiseconds, adjust, increment, toControl;
    i32 expected;
  };
  // The plain cases divide the clock in milliseconds by 100 - adjust: 30000 centiseconds are
  // 300000 ms, giving 3000 for adjust 0 and 10000 for 70, and an increment of 2 s adds 2000. At
  // 100 the divisor would be zero, and 285000, or 95% of the clock, is expected; at 101 it is -1
  // and the budget turns negative. The extreme clocks check that results stay at the 32-bit limits
  // and do not wrap.
  const Case cases[] = {
      {30000, 0, 0, 0, 3000},
      {30000, 70, 0, 0, 10000},
      {30000, 70, 2, 0, 12000},
      {30000, 70, 0, 37, 10003},
      {30000, 100, 0, 0, 285000},
      {30000, 101, 0, 0, -300000},
      {2147483647, 99, 0, 0, 2147483647},
      {2147483647, 0, 2147483, 0, 2147483647},
      {-2147483647 - 1, 99, 0, 0, -2147483647 - 1},
      // Under a whole share: the milliseconds' share, at least 10 ms, at
      // most half the clock.
      {50, 0, 0, 0, 10},
      {1, 0, 0, 0, 5},
      {99, 0, 1, 0, 940},
      {2500, 99, 0, 0, 23750},
      // Never the clock down to less than a twentieth of it (at least
      // 50 ms, half of a clock under 100 ms).
      {300, 0, 5, 0, 2850},
      {8, 0, 5, 0, 40},
      {0, 0, 5, 0, 5000},
      {29, 70, 0, 0, 10},
      {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    timeAdjust = c.adjust;
    // Seconds become milliseconds here, so 2 turns into 2000; the cast makes the product 64 bits
    // wide.
    levelIncrementMs = static_cast<i64>(c.increment) * 1000;
    movesToControl = c.toControl;
    EXPECT_EQ(BudgetFromClock(c.centiseconds), c.expected)
        << c.centiseconds << " " << c.adjust << " " << c.increment << " " << c.toControl;
  }
  // The loop leaves its last case in these globals, and this test loads no position that would
  // reset them, so known values are put back for later tests.
  timeAdjust = 70;
  levelIncrementMs = 0;
  movesToControl = 0;
}

TEST(TimeControl, ClockReadingsAgree) {
  // The milliseconds are read first, so the seconds can fall behind them by rounding alone, for
  // which 1 ms is allowed. The minute on the other side leaves room for a stalled machine and
  // still catches clocks with different units or starting points.
  const i64 ms = ReadClockMs();
  const double seconds = ReadClockSeconds();
  EXPECT_GE(seconds * 1000.0, static_cast<double>(ms) - 1.0);
  EXPECT_LT(seconds * 1000.0, static_cast<double>(ms) + 60000.0);
}

// ------------------------------------------------------------------ output

TEST(SearchOutput, ThinkingAndKibitzLines) {
  LoadSearchPosition(kStartFen);
  // All three are White moves because FindMove looks at the board as it stands and nothing is
  // played in between. The print functions just format the nodes they are given.
  MoveNode* path = NewPathMove(FindMove("e2e4"));
  path->next = NewPathMove(FindMove("g1f3"));
  path->next->next = NewPathMove(FindMove("b1c3"));
  nodeCount = 900;
  // The start is put 1.234 s into the past, so the time column must show at least 123 hundredths.
  // The upper bound of 200 leaves room for a slow run.
  searchStartTime = ReadClockSeconds() - 1.234;
  positionEdited = 0;
  mateFound = 1;
  BeginCapture();
  PrintThinkingLine(5, 35, path);
  // Depths 31 and 32 sit on both sides of the point where the depth column starts again: 31 is
  // printed as it is, 32 as " 0".
  PrintThinkingLine(31, -7, path);
  PrintThinkingLine(32, 0, path);
  // mateFound is set from the start, but the note about the mate is expected only once
  // positionEdited is set too. The first line, compared in full, shows that it is absent before.
  positionEdited = 1;
  PrintThinkingLine(5, 35, path);
  PrintKibitzLine(5, 35, path);
  const std::vector<std::string> lines = Lines(EndCapture());
  FreePath(path);
  positionEdited = 0;
  ASSERT_EQ(lines.size(), 5u);

  // Each move takes eight characters and a row has six cells, so three moves are followed by 3 * 8
  // = 24 blanks.
  const std::string cells = " e2-e4   g1-f3   b1-c3  " + std::string(24, ' ');
  const std::regex first("^ 5 35 ([0-9]+) 900 (.*)$");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, first)) << lines[0];
  const int centiseconds = std::stoi(m[1].str());
  EXPECT_GE(centiseconds, 123);
  EXPECT_LT(centiseconds, 200);
  EXPECT_EQ(m[2].str(), cells);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("^31 -7 [0-9]+ 900 .*")));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("^ 0 0 [0-9]+ 900 .*")));
  const std::string noted = cells + " (--> Shortest mate found!)";
  ASSERT_GT(lines[3].size(), noted.size());
  // Only the tail is compared, since the time in front varies from run to run.
  EXPECT_EQ(lines[3].substr(lines[3].size() - noted.size()), noted);
  EXPECT_TRUE(std::regex_match(
      lines[4], std::regex("^tellics whisper kibitz  5 tellics whisper kibitz 35 "
                           "tellics whisper kibitz [0-9]+ tellics whisper kibitz 900 (.*)$")));
  EXPECT_EQ(lines[4].substr(lines[4].size() - cells.size()), cells);
}

TEST(SearchOutput, PathCellsSixToALine) {
  LoadSearchPosition(kStartFen);
  const Move e4 = FindMove("e2e4");
  const std::string cell = " e2-e4  ";
  const std::string blank(8, ' ');
  const std::string indent = "\n" + std::string(21, ' ');
  struct Case {
    int length;
    std::string expected;
  };
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Each started row is filled up to six cells. Seven moves give a full row, a line break with 21
  // blanks, one cell and five blank cells; six moves end without a break, and an empty path prints
  // nothing.
  const Case cases[] = {
      {0, ""},
      {1, cell + repeat(blank, 5)},
      {6, repeat(cell, 6)},
      {7, repeat(cell, 6) + indent + cell + repeat(blank, 5)},
      {13, repeat(cell, 6) + indent + repeat(cell, 6) + indent + cell + repeat(blank, 5)},
  };
  for (const Case& c : cases) {
    MoveNode* chain = ChainOf(e4, c.length);
    EXPECT_EQ(PathText(chain), c.expected) << c.length;
    const u16 before = allocatedPathMoves;
    FreePath(chain);
    // The subtraction is done in int, so the result is cast back to the 16-bit type of the counter
    // before the comparison.
    EXPECT_EQ(allocatedPathMoves, static_cast<u16>(before - c.length));
  }
}

// The closing lines under show_hash_stats, with figures that match the
// counters; the node figure has the correction taken off.
TEST(SearchOutput, StatisticsLines) {
  LoadSearchPosition(kStartFen);
  showHashStats = 1;
  const RootResult r = SearchToDepth(3);
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "[0 positions remaining in transposition table]");
  // The statistics are the last four lines, so they are addressed from the end, whatever is
  // printed before them.
  const std::size_t n = lines.size();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      lines[n - 4], m,
      std::regex("^([0-9]+) nodes \\(int:([0-9]+), leaf:([0-9]+), quies:([0-9]+)\\), [0-9]+ n/s$")))
      << lines[n - 4];
  // The counters keep their final values after the search, so the printed figures can be compared
  // with the globals directly.
  EXPECT_EQ(std::stoul(m[1].str()), nodeCount);
  EXPECT_EQ(std::stoul(m[2].str()), interiorNodes);
  EXPECT_EQ(std::stoul(m[3].str()), leafNodes);
  EXPECT_EQ(std::stoul(m[4].str()), quiesNodes);
  ASSERT_TRUE(std::regex_match(
      lines[n - 3], m,
      std::regex("^([0-9]+) filled \\( ?[0-9]+\\.[0-9]{2}%\\), ([0-9]+) reads, ([0-9]+) hits "
                 "\\( ?[0-9]+\\.[0-9]{2}%\\) ([0-9]+) writes$")))
      << lines[n - 3];
  EXPECT_EQ(std::stoul(m[1].str()), TtFilledCount());
  EXPECT_EQ(std::stoul(m[2].str()), ttReads);
  EXPECT_EQ(std::stoul(m[3].str()), ttHits);
  EXPECT_EQ(std::stoul(m[4].str()), ttWrites);
  EXPECT_TRUE(std::regex_match(lines[n - 2], std::regex("^[0-9]+ collisions, [0-9]+ expected$")));
  EXPECT_TRUE(std::regex_match(
      lines[n - 1], std::regex("^[0-9]+ moves in [0-9]+ times \\( ?[0-9]+\\.[0-9]{2}\\)$")));

  // The next search starts with what this one left in the table.
  const u32 filled = TtFilledCount();
  // No position is loaded in between, so the table keeps its entries. Their number was read before
  // this search could add more.
  const RootResult again = SearchToDepth(1);
  std::string expectedFirst = "[";
  expectedFirst += std::to_string(filled);
  expectedFirst += " positions remaining in transposition table]";
  EXPECT_EQ(Lines(again.output)[0], expectedFirst);

  // Without the table only the node and generator lines remain.
  LoadSearchPosition(kStartFen);
  showHashStats = 1;
  transpo = 0;
  const std::vector<std::string> plain = Lines(SearchToDepth(2).output);
  // Switched on again at once, so that later tests do not run without the table.
  transpo = 1;
  ASSERT_EQ(plain.size(), 3u);  // the blank line of the tables, then two
  EXPECT_TRUE(Contains(plain[1], " nodes (int:"));
  EXPECT_TRUE(Contains(plain[2], " moves in "));
}

TEST(SearchOutput, NodeCorrectionIsTakenOff) {
  LoadSearchPosition(kStartFen);
  nodeCount = 1000;
  nodeCorrection = 300;
  BeginCapture();
  // Called without a search, so the figures are known: 1000 nodes less a correction of 300 leave
  // 700.
  CloseRootSearch(FindMove("e2e4"), 5, 2, 1000);
  EndCapture();
  EXPECT_EQ(nodeCount, 700u);
  TtResult stored{};
  ASSERT_TRUE(TtProbe(&stored));
  EXPECT_EQ(stored.subtree, 1000u);  // the store sees the figure before the correction
  EXPECT_EQ(stored.depth, 2);
}

// -------------------------------------------------------------- alpha-beta

TEST(AlphaBeta, RepetitionAndFiftyMovesAreDraws) {
  LoadSearchPosition(kStartFen);
  // Both knights go out and back, so after four plies the start position stands on the board a
  // second time. With startPly at 3 the node lies one ply below the root.
  for (const char* m : {"b1c3", "b8c6", "c3b1", "c6b8"}) MakeMove(FindMove(m));
  startPly = 3;
  MoveNode* pv = nullptr;
  EXPECT_EQ(AlphaBeta(3, -kInfinity, kInfinity, &pv), 0);
  EXPECT_EQ(ttReads, 0u);  // decided before the table probe
  EXPECT_EQ(leafNodes, 1u);
  EXPECT_EQ(pv, nullptr);

  LoadSearchPosition(kMateInOneFen);
  LiftToPly(300);
  // No earlier key repeats (no real key is zero): only the rule decides.
  for (int p = 0; p < 300; ++p) hashHistory[p] = HashKey{0, 0};
  startPly = 299;
  // 300 - 200 = 100 plies without an irreversible move, which is fifty by each side. The 250 set
  // further down makes it only 50 plies, and the search goes ahead.
  lastIrreversibleHistory[300] = 200;
  EXPECT_EQ(AlphaBeta(2, -kInfinity, kInfinity, &pv), 0);
  EXPECT_EQ(ttReads, 0u);
  lastIrreversibleHistory[300] = 250;
  // The node is already one ply below startPly and the mating move adds another, hence two plies
  // off the mate value.
  EXPECT_EQ(AlphaBeta(2, -kInfinity, kInfinity, &pv), kMateValue - 2);  // a mate, not a draw
  EXPECT_GT(ttReads, 0u);
  FreePath(pv);
}

TEST(AlphaBeta, ExactTableHitReturnsWithAOneMoveLine) {
  LoadSearchPosition(kStartFen);
  const Move stored = FindMove("g1f3");
  TtStore(4, kTtFlagExact, stored, 31, 5000);
  // A stale line of three moves goes in. The table hit must replace it with the single stored
  // move, not add to it.
  MoveNode* pv = ChainOf(FindMove("e2e4"), 3);
  EXPECT_EQ(AlphaBeta(4, -kInfinity, kInfinity, &pv), 31);
  ASSERT_NE(pv, nullptr);
  EXPECT_TRUE(SameMove(pv->move, stored));
  EXPECT_EQ(pv->next, nullptr);
  EXPECT_EQ(leafNodes, 1u);
  FreePath(pv);

  // Not deep enough: no cut-off, the node is searched.
  pv = nullptr;
  // The entry holds depth 4 and the call asks for 5. The count is reset so that more than one
  // interior node proves a real search below this one.
  interiorNodes = 0;
  AlphaBeta(5, -kInfinity, kInfinity, &pv);
  EXPECT_GT(interiorNodes, 1u);
  FreePath(pv);
}

TEST(AlphaBeta, ImplausibleTableMoveIsReportedAndIgnored) {
  LoadSearchPosition(kStartFen);
  MoveNode* pv = nullptr;
  // The reference score, found on a fresh table with no entry planted.
  const i16 unaided = AlphaBeta(2, -kInfinity, kInfinity, &pv);
  FreePath(pv);
  pv = nullptr;

  LoadSearchPosition(kStartFen);
  const Move bogus{Sq("e4"), Sq("e5"), 0, 0, kindQuiet};
  const std::string text = TextOf(bogus);
  // Depth 9 and an exact flag would be enough to end the depth 2 search with 123 at once. Getting
  // the reference score instead shows that the whole entry was dropped, not just its move.
  TtStore(9, kTtFlagExact, bogus, 123, 5000);
  BeginCapture();
  const i16 v = AlphaBeta(2, -kInfinity, kInfinity, &pv);
  const std::string out = EndCapture();
  EXPECT_EQ(out, "# stored move does not fit the board: " + text + "\n");
  EXPECT_EQ(illegalTtMoves, 1u);
  EXPECT_EQ(v, unaided);  // searched as after a miss
  FreePath(pv);
}

// A refutation move that fails high ends the node before generation, still
// counts for the history and is stored as a lower bound.
TEST(AlphaBeta, RefutationCutOffBeforeGeneration) {
  LoadSearchPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  // Starts the history from zero, so that the 2 expected below comes from this one call.
  ClearHistory();
  const Move refutation = FindMove("a1a2");
  MoveNode* pv = NewPathMove(refutation);
  generatorCalls = 0;
  // The upper bound of -15000 lies below even the score for being mated, so the first move tried
  // fails high whatever it is worth. The line passed in supplies that move.
  const i16 v = AlphaBeta(1, -kInfinity, -15000, &pv);
  EXPECT_GE(v, -15000);
  EXPECT_EQ(generatorCalls, 1u);  // the reply's quiescence call only
  EXPECT_EQ(historyTable[kWhite][refutation.from][refutation.to], 2);
  TtResult stored{};
  ASSERT_TRUE(TtProbe(&stored));
  EXPECT_EQ(stored.flag, kTtFlagLower);
  EXPECT_EQ(stored.depth, 1);
  EXPECT_TRUE(SameMove(stored.move, refutation));
  FreePath(pv);
}

TEST(AlphaBeta, ChecksAreExtendedOnlyAboveThreeSeconds) {
  auto nodesWithBudget = [](i32 budget) {
    LoadSearchPosition("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    // Set after the load, which would otherwise overwrite it. The load also zeroes nodeCount, so
    // the figure returned belongs to this search alone.
    moveTimeBudget = budget;
    MoveNode* pv = nullptr;
    AlphaBeta(3, -kInfinity, kInfinity, &pv);
    FreePath(pv);
    return nodeCount;
  };
  const u32 short1 = nodesWithBudget(2999);
  const u32 short2 = nodesWithBudget(3000);
  const u32 extended = nodesWithBudget(3001);
  // 2999 and 3000 must give the same tree and 3001 a larger one, so the limit itself still counts
  // as short.
  EXPECT_EQ(short1, short2);
  EXPECT_GT(extended, short2);
}

// The horizon marks where the quiescence line begins; the next iteration
// takes the dot off again (a promotion gets its letter back).
std::string PathTextOf(const MoveNode* node) {
  char text[8];
  // The two-argument PathText formats one node; the one-argument helper near the top of the file
  // prints a whole path.
  PathText(node, text);
  return text;
}

TEST(AlphaBeta, QuiescenceLineIsMarkedWithADot) {
  LoadSearchPosition("4k3/8/8/8/8/8/3r4/3Q3K w - - 0 1");
  MoveNode* pv = nullptr;
  AlphaBeta(0, -kInfinity, kInfinity, &pv);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(PathTextOf(pv), ". d1xd2");
  // The line from depth 0 goes back in. The capture is now a move of the main search, so its text
  // must lose the dot.
  AlphaBeta(1, -kInfinity, kInfinity, &pv);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(PathTextOf(pv), " d1xd2 ");
  FreePath(pv);

  LoadSearchPosition("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const Move promotion = FindMove("b7b8q");
  const std::string text = TextOf(promotion);
  pv = nullptr;
  AlphaBeta(0, -kInfinity, kInfinity, &pv);
  ASSERT_NE(pv, nullptr);
  std::string dotted = ".";
  // The text has seven characters. The dot goes in front and pushes out the last one, the
  // promotion letter, which is why only the first six are kept here.
  dotted += text.substr(0, 6);
  EXPECT_EQ(PathTextOf(pv), dotted);
  AlphaBeta(1, -kInfinity, kInfinity, &pv);
  ASSERT_NE(pv, nullptr);
  EXPECT_TRUE(SameMove(pv->move, promotion));
  EXPECT_EQ(PathTextOf(pv), text);
  FreePath(pv);
}

// ---------------------------------------------------------------- quiescence

TEST(Quiesce, StandPatCutOffAndQuietPositions) {
  LoadSearchPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  const i16 stand = StandPat(kTtNoEntry, 0, 0, 0);
  MoveNode* pv = ChainOf(FindMove("e1e2"), 2);
  generatorCalls = 0;
  // The upper bound equals the static score, so the node ends before any move is generated,
  // although e4xd5 is possible. The stale line must be cleared as well.
  EXPECT_EQ(Quiesce(-kInfinity, stand, &pv, kTtNoEntry, 0, 0, 0), stand);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(generatorCalls, 0u);

  // A losing capture keeps the stand pat and an empty line.
  LoadSearchPosition("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  // The queen could take on d5, but the pawn on c6 would take back, so the static score stays the
  // best result.
  const i16 quietStand = StandPat(kTtNoEntry, 0, 0, 0);
  EXPECT_EQ(Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0), quietStand);
  EXPECT_EQ(pv, nullptr);
}

TEST(Quiesce, CheckSearchesEveryEvasionAndSeesMate) {
  // In check: the evasions are quiet king steps.
  LoadSearchPosition("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  MoveNode* pv = nullptr;
  const i16 v = Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0);
  // The sentinel only stands in for a static score while in check. It must not come out as the
  // result when there are evasions to search.
  EXPECT_GT(v, kInCheckSentinel);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(pv->move.captured, 0);
  FreePath(pv);
  pv = nullptr;

  LoadSearchPosition("3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  startPly = 0;
  // The mated side stands at startPly itself, so no plies are taken off the mate value.
  EXPECT_EQ(Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0), -kMateValue);
  EXPECT_EQ(pv, nullptr);
}

TEST(Quiesce, RefutationMoveIsSearchedFirstAndOnlyOnce) {
  LoadSearchPosition("4k3/8/8/8/p7/8/3r4/3Q3K w - - 0 1");
  MoveNode* pv = nullptr;
  const i16 first = Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0);
  ASSERT_NE(pv, nullptr);
  const u32 nodesFirst = nodeCount;
  nodeCount = 0;
  // The line of the first call goes in again and its first move is tried ahead of the others. If
  // that move were searched once more from the generated list, the node count would rise.
  const i16 second = Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(nodeCount, nodesFirst);  // the same tree, the first move not repeated
  FreePath(pv);
}

// ----------------------------------------------------- the end of the stacks

TEST(StackBound, QuiescenceMakesNoMoveAtTheLastPly) {
  LoadSearchPosition("4k3/8/8/8/8/8/3r4/3Q3K w - - 0 1");
  // Taken before the lift, so that the result at the last ply can be compared with an ordinary
  // static score.
  const i16 stand = StandPat(kTtNoEntry, 0, 0, 0);
  LiftToPly(kMaxSearchPly);
  // The line offers a winning capture. Even that may not be tried here, because no ply is left to
  // hold the position after it.
  MoveNode* pv = ChainOf(FindMove("d1d2"), 2);
  generatorCalls = 0;
  nodeCount = leafNodes = 0;
  EXPECT_EQ(Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0), stand);
  EXPECT_EQ(generatorCalls, 0u);
  EXPECT_EQ(nodeCount, 1u);
  EXPECT_EQ(leafNodes, 1u);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(ply, kMaxSearchPly);

  // In check there the material balance stands in for the sentinel.
  LoadSearchPosition("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  // White is to move, so the balance is White's sums less Black's.
  const i16 balance =
      static_cast<i16>(pstSum[kWhite] + materialSum[kWhite] - pstSum[kBlack] - materialSum[kBlack]);
  LiftToPly(kMaxSearchPly);
  EXPECT_EQ(Quiesce(-kInfinity, kInfinity, &pv, kTtNoEntry, 0, 0, 0), balance);
}

TEST(StackBound, AlphaBetaTreatsTheLastPlyAsAHorizon) {
  LoadSearchPosition(kStartFen);
  const u16 lists = allocatedMoveLists, paths = allocatedPathMoves;
  // The node stands one ply before the last, and startPly one ply lower still, so it is not
  // treated as the root.
  LiftToPly(kMaxSearchPly - 1);
  startPly = static_cast<u16>(kMaxSearchPly - 2);
  generatorCalls = 0;
  MoveNode* pv = nullptr;
  AlphaBeta(6, -kInfinity, kInfinity, &pv);
  EXPECT_EQ(generatorCalls, 1u);  // the replies at the last ply make no move
  EXPECT_EQ(ply, kMaxSearchPly - 1);
  ASSERT_NE(pv, nullptr);
  // Six plies were asked for, but the line ends after one move because its replies stand at the
  // last ply.
  EXPECT_EQ(pv->next, nullptr);
  FreePath(pv);

  test::InitTestTable();  // no stored result to cut the node off
  LiftToPly(kMaxSearchPly);
  generatorCalls = 0;
  pv = nullptr;
  AlphaBeta(6, -kInfinity, kInfinity, &pv);
  EXPECT_EQ(generatorCalls, 0u);
  EXPECT_EQ(pv, nullptr);
  // The counters were read before both searches, so this covers the node with one ply left and the
  // one with none.
  EXPECT_EQ(allocatedMoveLists, lists);
  EXPECT_EQ(allocatedPathMoves, paths);
}

}  // namespace
}  // namespace quintar
