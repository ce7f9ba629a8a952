// Time budget of the next search, the clock, and the deadline.
#pragma once

#include "board/types.h"

namespace quintar {

// Moves per control before a "level" command, and the share of the clock
// (see BudgetFromClock) before the configuration file sets one.
constexpr int kDefaultLevelMoves = 40;
constexpr int kDefaultTimeAdjust = 70;

extern i32 moveTimeBudget;
extern int levelMoves, clockTime, levelIncrement, movesToControl;
extern int timeAdjust;
extern int opponentTime;
extern i64 searchStartMs, searchDeadline;
extern double searchStartTime;

// The values of this file's globals at process start.
void ResetTimeControlState();

i64 ReadClockMs();
double ReadClockSeconds();

// Budget for the "time" command with the engine's clock in centiseconds.
i32 BudgetFromClock(int centiseconds);

}  // namespace quintar
