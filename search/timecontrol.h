// Time budget of the next search, the clock, and the deadline.
#pragma once

#include "board/types.h"

namespace quintar {

// Moves per control before a "level" command, and the share of the clock
// (see BudgetFromClock) before the configuration file sets one.
constexpr int kDefaultLevelMoves = 40;
constexpr int kDefaultTimeAdjust = 70;

// From this budget on, searches count as long: checks are extended and the
// root may search to kMaxDepthLimit.
constexpr i32 kLongBudgetMs = 3000;
// The budget of "sd" and of searches by depth alone: more than nine hours,
// so only the depth limits the search.
constexpr i32 kDepthOnlyBudget = 33554432;

extern i32 moveTimeBudget;
extern int levelMoves, clockTime, levelIncrement, movesToControl;
extern int timeAdjust;
extern int opponentTime;
extern i64 searchStartMs, searchDeadline;
extern double searchStartTime;

// The per-move time of "st" in milliseconds while it is in force (no
// "level" after it), -1 otherwise: the clock of "time" may then only lower
// the budget, never replace it.
extern i64 fixedMoveTimeMs;
void SetFixedMoveTime(i64 milliseconds);

// Called by the search every kPollInterval nodes, after the clock: the
// front end looks at its input there and may set searchStop. A plain
// function pointer, null when nothing is to be watched.
using SearchPollHook = void (*)();
extern SearchPollHook searchPollHook;
void SetSearchPollHook(SearchPollHook hook);
constexpr u32 kPollInterval = 4096;
extern u32 pollCountdown;
// The values of this file's globals at process start.
void ResetTimeControlState();

// The settings of the protocol's time commands and of the configuration
// file, changed only through these.
void SetMoveTimeBudget(i32 milliseconds);
void SetLevel(int moves, int clock, int increment);
void SetClockTime(int centiseconds);
void SetMovesToControl(int moves);
void SetOpponentTime(int centiseconds);
void SetTimeAdjust(int share);

i64 ReadClockMs();
double ReadClockSeconds();

// Budget for the "time" command with the engine's clock in centiseconds.
i32 BudgetFromClock(int centiseconds);

// The deadline of a search that starts at `startMs` with `budgetMs`: a
// little before the budget ends, so that the move reaches the GUI within
// it (a GUI flags an engine at the limit itself).
i64 DeadlineForBudget(i64 startMs, i32 budgetMs);

// Sets searchStop when the deadline has passed, then calls the hook.
void CheckSearchLimits();

// Counts one node of the searches below the root; every kPollInterval
// nodes the limits are checked. Node counts and move choice are untouched.
inline void CountNodeForPoll() {
  if (--pollCountdown == 0) CheckSearchLimits();
}

}  // namespace quintar
