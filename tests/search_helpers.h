// Helpers for in-process tests of the evaluation and the searches: every
// global a search reads put back to a known value, a small fresh table, and
// the standard output of a call captured as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/support.h"
#include "tools/searchsetup.h"

namespace quintar::test {

// Table size of the tests (2^16 entries).
constexpr int kTestTtBits = 16;

// Starts capturing standard output; EndCapture returns what was printed.
inline void BeginCapture() {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
}
inline std::string EndCapture() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A fresh table of 2^kTestTtBits entries with the default policy (Big1),
// its printout swallowed.
inline void InitTestTable() {
  useNewFlag = 0;
  useBig1Flag = 1;
  useBigAllFlag = 0;
  useDeepFlag = 0;
  useOldFlag = 0;
  requestedTtBits = kTestTtBits;
  BeginCapture();
  InitTranspositionTable();
  EndCapture();
}

// Every front-end and search global that a search reads, as after "new" and
// "sd" with thinking output off.
inline void ResetSearchState() {
  PrepareDepthOnlySearch();
  searchStop = 0;
  mateFound = 0;
  startPly = 0;
  nodeCount = nodeCorrection = interiorNodes = leafNodes = quiesNodes = 0;
  illegalTtMoves = 0;
  ttReads = ttHits = ttWrites = ttCollisions = 0;
}

// The position of the FEN, ready to be searched as in the engine's turn:
// seeded keys, fresh table, known search state, engine to move, the
// per-move evaluation set-up and working tables built.
inline void LoadSearchPosition(const std::string& fen) {
  endgameFlag = 0;
  LoadFen(fen);
  // The search's own texts in thinking lines, as with quintar.ini plain_moves 0.
  SetPlainMoves(0);
  InitTestTable();
  ResetSearchState();
  engineColor = sideToMove;
  PrepareEvaluation();
  BeginCapture();
  BuildEvalTables();
  EndCapture();
}

// Root search to a depth with its output captured.
struct RootResult {
  Move best{};
  i16 score = 0;
  std::string output;
};

inline RootResult SearchToDepth(int depth, i16 initialScore = 0) {
  RootResult result;
  result.score = initialScore;
  BeginCapture();
  RootSearch(static_cast<i8>(depth), &result.best, &result.score);
  result.output = EndCapture();
  return result;
}

}  // namespace quintar::test
