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
// The budget of a move when no clock command ("st", "level", "time") and no
// depth limit ("sd") has set one: a player who types moves at the terminal
// gets a searched reply.
constexpr i32 kDefaultMoveBudgetMs = 5000;

extern i32 moveTimeBudget;
// levelMoves and levelIncrementMs come from "level"; clockTime is the
// engine's clock in centiseconds, from "level" (its base) or "time".
extern int levelMoves, clockTime, movesToControl;
extern i64 levelIncrementMs;
extern int timeAdjust;
extern int opponentTime;
extern i64 searchStartMs, searchDeadline;
extern double searchStartTime;

// The per-move time of "st" in milliseconds while it is in force (no
// "level" after it), -1 otherwise: the clock of "time" may then only lower
// the budget, never replace it. Kept exactly, beyond the 32-bit budget.
extern i64 fixedMoveTimeMs;
void SetFixedMoveTime(i64 milliseconds);

// The base of the last "level" in milliseconds (-1 before any), which a new
// game's clock starts from, and whether a "level" or "time" has set a clock.
extern i64 levelBaseMs;
extern int clockGiven;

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
// "level": moves per control, base and increment. It ends the per-move
// time of "st" and sets the budget from the full base clock.
void SetLevel(int moves, i64 baseMs, i64 incrementMs);
void SetClockTime(int centiseconds);
void SetMovesToControl(int moves);
void SetOpponentTime(int centiseconds);
void SetTimeAdjust(int share);

// A clock command ("st", "level" or "time") has set the time per move.
bool ClockCommandGiven();
// The budget of "sd": the search runs to its depth unless a clock command
// limits its time as well.
void SetDepthOnlyBudget();
// At every new game: the budget from the time control in force ("st", or
// the clock of "level" restarted at its base, or the last "time"), else
// kDefaultMoveBudgetMs.
void StartGameTimeControl();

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
