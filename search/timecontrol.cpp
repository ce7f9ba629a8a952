#include "search/timecontrol.h"

#include <sys/time.h>

#include <cstdint>
#include <limits>

#include "search/output.h"
#include "search/rootsearch.h"
#include "search/settings.h"

namespace quintar {

i32 moveTimeBudget = 0;
int levelMoves = kDefaultLevelMoves;
int clockTime = 0;
i64 levelIncrementMs = 0;
int movesToControl = 0;
int timeAdjust = kDefaultTimeAdjust;
int opponentTime = 0;
namespace {

// The search under way is timed by its node count alone ("nps").
bool timedByNodes = false;

}  // namespace

i64 searchStartMs = 0;
i64 searchDeadline = 0;
double searchStartTime = 0.0;
i64 fixedMoveTimeMs = -1;
i64 levelBaseMs = -1;
int clockGiven = 0;
i64 nodesPerSecond = 0;
i64 searchNodeLimit = -1;
i64 searchNodeCap = -1;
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
  nodesPerSecond = 0;
  searchNodeLimit = -1;
  searchNodeCap = -1;
  timedByNodes = false;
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
void SetSearchNodeCap(i64 nodes) {
  searchNodeCap = nodes < 0 ? -1 : nodes > kMaxNodeBudget ? kMaxNodeBudget : nodes;
}
void SetNodesPerSecond(i64 nodes) {
  nodesPerSecond = nodes <= 0 ? 0 : nodes > kMaxNodeBudget ? kMaxNodeBudget : nodes;
}

bool ClockCommandGiven() { return fixedMoveTimeMs >= 0 || clockGiven; }

void SetDepthOnlyBudget() {
  if (!ClockCommandGiven()) moveTimeBudget = kDepthOnlyBudget;
}

void StartGameTimeControl() {
  nodesPerSecond = 0;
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

// The least share of a clock that is not empty, and the least of it kept
// back (see BudgetFromClock).
constexpr i64 kLeastShareMs = 10;
constexpr i64 kClockReserveMs = 50;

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
// result outside the 32-bit range is clamped to it. With time on the clock
// the budget never takes the clock down to less than a twentieth of it (at
// least 50 ms, or half of a clock under 100 ms): an increment larger than
// what is left, or a share near the whole clock, would lose on time.
i32 BudgetFromClock(int centiseconds) {
  if (fixedMoveTimeMs >= 0) {
    const i64 clockMs = static_cast<i64>(centiseconds) * 10;
    return ClampToBudget(clockMs < fixedMoveTimeMs ? clockMs : fixedMoveTimeMs);
  }
  i64 divisor = 100 - static_cast<i64>(timeAdjust);
  if (divisor == 0) divisor = 1;
  i64 share = (static_cast<i64>(centiseconds) / divisor) * 10;
  // A clock of fewer than `divisor` centiseconds has no whole share, and a
  // budget of nothing plays the first ordered move unsearched: the share
  // then comes from the clock's milliseconds, at least kLeastShareMs and at
  // most half the clock.
  if (share == 0 && centiseconds > 0 && divisor > 0) {
    const i64 clockMs = static_cast<i64>(centiseconds) * 10;
    share = clockMs / divisor;
    if (share < kLeastShareMs) share = kLeastShareMs;
    if (share > clockMs / 2) share = clockMs / 2;
  }
  i64 budget = share + levelIncrementMs + movesToControl / 10;
  if (centiseconds > 0) {
    const i64 clockMs = static_cast<i64>(centiseconds) * 10;
    i64 reserve = clockMs / 20;
    if (reserve < kClockReserveMs)
      reserve = clockMs / 2 < kClockReserveMs ? clockMs / 2 : kClockReserveMs;
    if (budget > clockMs - reserve) budget = clockMs - reserve;
  }
  return ClampToBudget(budget);
}

i64 DeadlineForBudget(i64 startMs, i32 budgetMs) {
  i64 margin = budgetMs / kStopMarginShare;
  if (margin > kStopMarginMs) margin = kStopMarginMs;
  if (margin < 0) margin = 0;
  return startMs + budgetMs - margin;
}

i64 NodeBudget(i64 budgetMs, i64 nodes) {
  if (budgetMs <= 0 || nodes <= 0) return 0;
  // budgetMs x nodes / 1000 without overflow: whole seconds, then the
  // milliseconds left over times the thousands and the rest of the rate.
  const i64 seconds = budgetMs / 1000, milliseconds = budgetMs % 1000;
  if (seconds > 0 && nodes >= kMaxNodeBudget / seconds) return kMaxNodeBudget;
  const i64 thousands = nodes / 1000, units = nodes % 1000;
  if (milliseconds > 0 && thousands >= kMaxNodeBudget / milliseconds) return kMaxNodeBudget;
  const i64 budget = seconds * nodes + milliseconds * thousands + milliseconds * units / 1000;
  return budget > kMaxNodeBudget ? kMaxNodeBudget : budget;
}

namespace {

// The nodes until the next look at the limits: kPollInterval, or under
// "nps" no more than the node budget still holds, so that the search stops
// on the node its budget ends (give or take the nodes counted in bulk).
u32 PollCountdownFor(i64 nodesLeft) {
  if (searchNodeLimit < 0 || nodesLeft < 1) return kPollInterval;
  return nodesLeft < kPollInterval ? static_cast<u32>(nodesLeft) : kPollInterval;
}

}  // namespace

void StartSearchLimits() {
  searchStartMs = ReadClockMs();
  searchDeadline = DeadlineForBudget(searchStartMs, moveTimeBudget);
  searchNodeLimit = -1;
  timedByNodes = nodesPerSecond > 0 && !analyzeMode;
  if (timedByNodes) {
    // An "st" beyond the 32-bit budget still counts in full.
    const i64 budgetMs = moveTimeBudget == kHighestBudget && fixedMoveTimeMs > kHighestBudget
                             ? fixedMoveTimeMs
                             : moveTimeBudget;
    searchNodeLimit = NodeBudget(budgetMs, nodesPerSecond);
  }
  if (searchNodeCap >= 0 && (searchNodeLimit < 0 || searchNodeCap < searchNodeLimit)) {
    searchNodeLimit = searchNodeCap;
  }
  // The search's node count starts from 0.
  pollCountdown = PollCountdownFor(searchNodeLimit);
}

bool SearchLimitReached() {
  if (searchNodeLimit >= 0 && static_cast<i64>(nodeCount) >= searchNodeLimit) return true;
  return !timedByNodes && ReadClockMs() >= searchDeadline;
}

int SearchElapsedCentiseconds() {
  if (nodesPerSecond > 0) {
    const i64 centiseconds = static_cast<i64>(nodeCount) * 100 / nodesPerSecond;
    return centiseconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                          : static_cast<int>(centiseconds);
  }
  return static_cast<int>((ReadClockSeconds() - searchStartTime) * 100.0);
}

i64 SearchElapsedMs() {
  if (nodesPerSecond > 0) return static_cast<i64>(nodeCount) * 1000 / nodesPerSecond;
  return ReadClockMs() - searchStartMs;
}

void CheckSearchLimits() {
  if (SearchLimitReached()) searchStop = 1;
  pollCountdown = PollCountdownFor(searchNodeLimit - static_cast<i64>(nodeCount));
  if (searchPollHook != nullptr) searchPollHook();
  // Once stopped, every node polls, so that a quiescence search (which
  // looks at the flag only here) ends at its next node.
  if (searchStop) pollCountdown = 1;
}

}  // namespace quintar
