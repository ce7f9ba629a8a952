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

}  // namespace quintar
