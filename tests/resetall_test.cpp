// The reset of every global: a session in one process leaves nothing behind
// that the next one could see.
#include <gtest/gtest.h>

#include <regex>

#include "board/hashkeys.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "engine/resetall.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/frontend_helpers.h"

namespace quintar {
namespace {

TEST(ResetAllState, PutsAPlayedSessionBackToProcessStart) {
  test::ResetEngineState();
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini",
                  "*time_adjust 50\n*use_resign 1\n*resign_score 20\n*pawn_value 90\n"
                  "*show_hash_stats 1\n*Use_Deep 1\n");
  test::RunLoop("xboard\nnew\npost\nics foo\nsd 2\nlevel 30 5 1\nst 0.5\nnps 100000\ne2e4\n", dir);
  ASSERT_NE(transpositionTable, nullptr);
  ASSERT_NE(ply, 0);

  ResetAllState();
  EXPECT_EQ(transpositionTable, nullptr);
  EXPECT_EQ(requestedTtBits, 0);
  EXPECT_EQ(useDeepFlag, 0);
  EXPECT_EQ(useBig1Flag, 1);
  EXPECT_EQ(timeAdjust, kDefaultTimeAdjust);
  EXPECT_EQ(levelMoves, kDefaultLevelMoves);
  EXPECT_EQ(moveTimeBudget, 0);
  EXPECT_EQ(fixedMoveTimeMs, -1);
  EXPECT_EQ(levelBaseMs, -1);
  EXPECT_EQ(clockGiven, 0);
  EXPECT_EQ(nodesPerSecond, 0);
  EXPECT_EQ(maxSearchDepth, kDefaultMaxSearchDepth);
  EXPECT_EQ(resignEnabled, 0);
  EXPECT_EQ(resignScore, kDefaultResignScore);
  EXPECT_EQ(resignCount, kDefaultResignCount);
  EXPECT_EQ(pawnValueSetting, 80);
  EXPECT_EQ(showHashStats, 0);
  EXPECT_EQ(xboardMode, 0);
  EXPECT_EQ(icsMode, 0);
  EXPECT_EQ(postThinking, 1);
  EXPECT_EQ(gameInitialised, 0);
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(sideToMove, kWhite);
  EXPECT_EQ(engineColor, kBlack);
  EXPECT_EQ(forceMode, 0);
  EXPECT_EQ(board[kE1], 0);
  EXPECT_EQ(nodeCount, 0u);
  EXPECT_EQ(allocatedMoveLists, 0);
  EXPECT_EQ(keySeedOverride, kNoKeySeed);
  EXPECT_EQ(inputStream, stdin);
}

// A session's output with the centiseconds of each thinking line blanked:
// the only figure that depends on the machine's load.
std::string WithoutThinkingTimes(const std::string& output) {
  static const std::regex time(R"(\n( \d+ -?\d+ )\d+( \d+ ))");
  return std::regex_replace(output, time, "\n$1*$2");
}

// Two identical sessions after a reset print the same bytes, but for the
// thinking lines' times.
TEST(ResetAllState, MakesRepeatedSessionsIdentical) {
  const std::string input = "xboard\nnew\nsd 3\ne2e4\n";
  test::ResetEngineState();
  const std::string first = test::RunLoop(input);
  test::ResetEngineState();
  const std::string second = test::RunLoop(input);
  EXPECT_EQ(WithoutThinkingTimes(first), WithoutThinkingTimes(second));
  EXPECT_NE(WithoutThinkingTimes(first), first);
  EXPECT_EQ(test::EngineMoves(first).size(), 1u);
}

}  // namespace
}  // namespace quintar
