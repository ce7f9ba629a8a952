#include "search/timecontrol.h"

#include <sys/time.h>

#include <cstdint>
#include <limits>

#include "search/rootsearch.h"

namespace quintar {

i32 moveTimeBudget = 0;
int levelMoves = kDefaultLevelMoves;
int clockTime = 0;
i64 levelIncrementMs = 0;
int movesToControl = 0;
int timeAdjust = kDefaultTimeAdjust;
int opponentTime = 0;
i64 searchStartMs = 0;
i64 searchDeadline = 0;
double searchStartTime = 0.0;
i64 fixedMoveTimeMs = -1;
i64 levelBaseMs = -1;
int clockGiven = 0;
SearchPollHook searchPollHook = nullptr;
u32 pollCountdown = kPollInterval;

void ResetTimeControlState() {
  moveTimeBudget = 0;
  levelMoves = kDefaultLevelMoves;
  clockTime = 0;
  levelIncrementMs = 0;
  movesToControl = 0;
  timeAdjust = kDefaultTimeAdjust;
  opponentTime = 0;
  searchStartMs = 0;
  searchDeadline = 0;
  searchStartTime = 0.0;
  fixedMoveTimeMs = -1;
  levelBaseMs = -1;
  clockGiven = 0;
  searchPollHook = nullptr;
  pollCountdown = kPollInterval;
}

void SetMoveTimeBudget(i32 milliseconds) { moveTimeBudget = milliseconds; }

namespace {

constexpr i64 kLowestBudget = std::numeric_limits<i32>::min();
constexpr i64 kHighestBudget = std::numeric_limits<i32>::max();

i32 ClampToBudget(i64 milliseconds) {
  if (milliseconds < kLowestBudget) return static_cast<i32>(kLowestBudget);
  if (milliseconds > kHighestBudget) return static_cast<i32>(kHighestBudget);
  return static_cast<i32>(milliseconds);
}

// Milliseconds as centiseconds of the clock, within the int range.
int ClockCentiseconds(i64 milliseconds) {
  const i64 centiseconds = milliseconds / 10;
  if (centiseconds < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (centiseconds > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(centiseconds);
}

}  // namespace

void SetLevel(int moves, i64 baseMs, i64 incrementMs) {
  levelMoves = moves;
  levelBaseMs = baseMs;
  levelIncrementMs = incrementMs;
  clockTime = ClockCentiseconds(baseMs);
  clockGiven = 1;
  fixedMoveTimeMs = -1;
  moveTimeBudget = BudgetFromClock(clockTime);
}

void SetSearchPollHook(SearchPollHook hook) { searchPollHook = hook; }

void SetFixedMoveTime(i64 milliseconds) { fixedMoveTimeMs = milliseconds; }

void SetClockTime(int centiseconds) {
  clockTime = centiseconds;
  clockGiven = 1;
}
void SetMovesToControl(int moves) { movesToControl = moves; }
void SetOpponentTime(int centiseconds) { opponentTime = centiseconds; }
void SetTimeAdjust(int share) { timeAdjust = share; }

bool ClockCommandGiven() { return fixedMoveTimeMs >= 0 || clockGiven; }

void SetDepthOnlyBudget() {
  if (!ClockCommandGiven()) moveTimeBudget = kDepthOnlyBudget;
}

void StartGameTimeControl() {
  if (fixedMoveTimeMs >= 0) {
    moveTimeBudget = ClampToBudget(fixedMoveTimeMs);
  } else if (clockGiven) {
    if (levelBaseMs >= 0) clockTime = ClockCentiseconds(levelBaseMs);
    moveTimeBudget = BudgetFromClock(clockTime);
  } else {
    moveTimeBudget = kDefaultMoveBudgetMs;
  }
}

namespace {

// A search stops this long before its budget ends, and at most a tenth of
// the budget early: room for unwinding, the last lines and the pipe.
constexpr i64 kStopMarginMs = 50;
constexpr i64 kStopMarginShare = 10;

// One reading of the wall clock as whole seconds and a millisecond part.
void ReadClock(i64* seconds, i64* milliseconds) {
  timeval now{};
  gettimeofday(&now, nullptr);
  *seconds = static_cast<i64>(now.tv_sec);
  *milliseconds = static_cast<i64>(now.tv_usec / 1000);
}

}  // namespace

// Milliseconds since the epoch, from one clock reading; 64 bits, so neither
// the clock nor a deadline built on it wraps.
i64 ReadClockMs() {
  i64 seconds = 0, milliseconds = 0;
  ReadClock(&seconds, &milliseconds);
  return seconds * 1000 + milliseconds;
}

// Seconds since the epoch with the milliseconds as the fraction.
double ReadClockSeconds() {
  i64 seconds = 0, milliseconds = 0;
  ReadClock(&seconds, &milliseconds);
  return static_cast<double>(seconds) + static_cast<double>(milliseconds) / 1000.0;
}

// Under "st" the per-move time, or what the clock still holds when that is
// less. Otherwise the share 1 / (100 - timeAdjust) of the remaining clock
// (centiseconds, times 10 for milliseconds), plus the increment and a tenth of the moves
// left to the control. A timeAdjust of 100 divides by 1 instead of 0, and a
// result outside the 32-bit range is clamped to it.
i32 BudgetFromClock(int centiseconds) {
  if (fixedMoveTimeMs >= 0) {
    const i64 clockMs = static_cast<i64>(centiseconds) * 10;
    return ClampToBudget(clockMs < fixedMoveTimeMs ? clockMs : fixedMoveTimeMs);
  }
  i64 divisor = 100 - static_cast<i64>(timeAdjust);
  if (divisor == 0) divisor = 1;
  return ClampToBudget((static_cast<i64>(centiseconds) / divisor) * 10 + levelIncrementMs +
                       movesToControl / 10);
}

i64 DeadlineForBudget(i64 startMs, i32 budgetMs) {
  i64 margin = budgetMs / kStopMarginShare;
  if (margin > kStopMarginMs) margin = kStopMarginMs;
  if (margin < 0) margin = 0;
  return startMs + budgetMs - margin;
}

void CheckSearchLimits() {
  pollCountdown = kPollInterval;
  if (ReadClockMs() >= searchDeadline) searchStop = 1;
  if (searchPollHook != nullptr) searchPollHook();
}

}  // namespace quintar
