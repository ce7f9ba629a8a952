/*
 * Delegates the return to starting values to the modules' own functions, in groups for board,
 * evaluation, search and front end. A new global must be covered by one of these calls, or its
 * value leaks into the next session.
 */
#include "engine/resetall.h"

#include "board/attacks.h"
#include "board/console.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "board/validate.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "engine/moveinput.h"
#include "engine/startup.h"
#include "engine/uciloop.h"
#include "engine/ucioptions.h"
#include "engine/uciposition.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

void ResetAllState() {
  // Board.
  ResetConsoleState();
  ResetPositionState();
  ResetAttackState();
  ResetGeometryState();
  ResetHashKeyState();
  ResetMoveTextState();
  ResetGeneratorStatistics();
  ResetMoveListCounter();
  ResetMaterialState();
  ResetValidationState();
  // Evaluation.
  ResetEvaluationState();
  // Search.
  ResetSearchSettings();
  // This call and ClearHistory are shared with ResetBoardForSetUp, which runs both for each fresh
  // board.
  ResetAllocationCounters();
  ClearHistory();
  ResetSearchCounters();
  ResetRootSearchState();
  ResetTimeControlState();
  ResetTranspositionState();
  // Front end.
  ResetCommandLoopState();
  ResetConfigState();
  ResetEngineTurnState();
  ResetMoveInputState();
  // Turns the memory command back on after a "-hash-N" argument switched it off, so "setoption
  // name Hash" is accepted again.
  ResetStartupState();
  // Drops a held best move and clears optionDefaultsLoaded, so the next "uci" reloads the option
  // defaults, which ResetUciOptionsState leaves untouched.
  ResetUciLoopState();
  ResetUciOptionsState();
  ResetUciPositionState();
}

}  // namespace quintar
