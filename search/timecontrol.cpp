#include "search/timecontrol.h"

#include <sys/time.h>

#include <cstdint>
#include <limits>

#include "search/rootsearch.h"

namespace quintar {

i32 moveTimeBudget = 0;
int levelMoves = kDefaultLevelMoves;
int clockTime = 0;
int levelIncrement = 0;
int movesToControl = 0;
int timeAdjust = kDefaultTimeAdjust;
int opponentTime = 0;
i64 searchStartMs = 0;
i64 searchDeadline = 0;
double searchStartTime = 0.0;
i64 fixedMoveTimeMs = -1;
SearchPollHook searchPollHook = nullptr;
u32 pollCountdown = kPollInterval;

void ResetTimeControlState() {
  moveTimeBudget = 0;
  levelMoves = kDefaultLevelMoves;
  clockTime = 0;
  levelIncrement = 0;
  movesToControl = 0;
  timeAdjust = kDefaultTimeAdjust;
  opponentTime = 0;
  searchStartMs = 0;
  searchDeadline = 0;
  searchStartTime = 0.0;
  fixedMoveTimeMs = -1;
  searchPollHook = nullptr;
  pollCountdown = kPollInterval;
}

void SetMoveTimeBudget(i32 milliseconds) { moveTimeBudget = milliseconds; }

void SetLevel(int moves, int clock, int increment) {
  levelMoves = moves;
  clockTime = clock;
  levelIncrement = increment;
}

void SetSearchPollHook(SearchPollHook hook) { searchPollHook = hook; }

void SetFixedMoveTime(i64 milliseconds) { fixedMoveTimeMs = milliseconds; }

void SetClockTime(int centiseconds) { clockTime = centiseconds; }
void SetMovesToControl(int moves) { movesToControl = moves; }
void SetOpponentTime(int centiseconds) { opponentTime = centiseconds; }
void SetTimeAdjust(int share) { timeAdjust = share; }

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
// less. Otherwise the share 1 / (100 - timeAdjust) of the remaining clock (centiseconds,
// times 10 for milliseconds), plus the increment and a tenth of the moves
// left to the control. A timeAdjust of 100 divides by 1 instead of 0, and a
// result outside the 32-bit range is clamped to it.
i32 BudgetFromClock(int centiseconds) {
  if (fixedMoveTimeMs >= 0) {
    const i64 clockMs = static_cast<i64>(centiseconds) * 10;
    return static_cast<i32>(clockMs < fixedMoveTimeMs ? clockMs : fixedMoveTimeMs);
  }
  i64 divisor = 100 - static_cast<i64>(timeAdjust);
  if (divisor == 0) divisor = 1;
  i64 budget = (static_cast<i64>(centiseconds) / divisor) * 10 +
               static_cast<i64>(levelIncrement) * 1000 + movesToControl / 10;
  constexpr i64 kLowest = std::numeric_limits<i32>::min();
  constexpr i64 kHighest = std::numeric_limits<i32>::max();
  if (budget < kLowest) budget = kLowest;
  if (budget > kHighest) budget = kHighest;
  return static_cast<i32>(budget);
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
