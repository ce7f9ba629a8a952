// Time budget of the next search, the clock, and the deadline.
#pragma once

#include "board/types.h"

namespace quintar {

extern i32 moveTimeBudget;
extern int levelMoves, clockTime, levelIncrement, movesToControl;
extern int timeAdjust;
extern int opponentTime;
extern i64 searchStartMs, searchDeadline;
extern double searchStartTime;

i64 ReadClockMs();
double ReadClockSeconds();

// Budget for the "time" command with the engine's clock in centiseconds.
i32 BudgetFromClock(int centiseconds);

}  // namespace quintar
