// Time budget of the next search, the clock, and the deadline.
#pragma once

#include "board/types.h"
#include "search/rootsearch.h"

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
// The budget of an analysis, which only its input ends: nearly three hours
// per search.
constexpr i32 kAnalysisBudgetMs = 10000000;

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

// "nps": the searches are timed by their node count, nodesPerSecond nodes
// counting as one second, instead of by the clock; 0 while the clock times
// them. searchNodeLimit is the node budget of the search under way (-1
// when the clock times it).
extern i64 nodesPerSecond;
extern i64 searchNodeLimit;
// The largest node budget: the searches count nodes in 32 bits.
constexpr i64 kMaxNodeBudget = 0xFFFFFFFFLL - 0xFFFFLL;
// A node limit of the searches on top of their time ("go nodes N" of UCI),
// met to the node like the budget of "nps"; -1 for none.
extern i64 searchNodeCap;
void SetSearchNodeCap(i64 nodes);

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
// "nps N": N > 0 times the searches by nodes, anything else by the clock.
void SetNodesPerSecond(i64 nodes);

// A clock command ("st", "level" or "time") has set the time per move.
bool ClockCommandGiven();
// The budget of "sd": the search runs to its depth unless a clock command
// limits its time as well.
void SetDepthOnlyBudget();
// At every new game: the clock again, not nodes ("nps" lasts one game), and
// the budget from the time control in force ("st", or the clock of "level"
// restarted at its base, or the last "time"), else kDefaultMoveBudgetMs.
void StartGameTimeControl();

i64 ReadClockMs();
double ReadClockSeconds();

// Budget for the "time" command with the engine's clock in centiseconds.
i32 BudgetFromClock(int centiseconds);

// The deadline of a search that starts at `startMs` with `budgetMs`: a
// little before the budget ends, so that the move reaches the GUI within
// it (a GUI flags an engine at the limit itself).
i64 DeadlineForBudget(i64 startMs, i32 budgetMs);

// The node budget of a budget in milliseconds at `nodes` per second
// (nodes x seconds, rounded down, at most kMaxNodeBudget, at least 0).
i64 NodeBudget(i64 budgetMs, i64 nodes);

// At the start of a root search: the clock's start and deadline, and under
// "nps" (outside analysis) the node budget, or the node cap when that is
// lower, which the poll then meets to the node.
void StartSearchLimits();
// The deadline has passed (under "nps" the node budget is spent instead),
// or the node cap is reached.
bool SearchLimitReached();
// Centiseconds the search has taken: by the clock, or under "nps" its
// nodes counted as time.
int SearchElapsedCentiseconds();
// The same in milliseconds.
i64 SearchElapsedMs();

// Sets searchStop when the limit is reached, then calls the hook.
void CheckSearchLimits();

// Counts one node of the searches below the root; every kPollInterval
// nodes the limits are checked. Node counts and move choice are untouched.
inline void CountNodeForPoll() {
  if (--pollCountdown == 0) CheckSearchLimits();
}

// The same, for a search that looks at searchStop only when it polls: true
// when the search is stopped. After a stop every node polls, so the node
// after the one that stopped the search sees it, at no cost per node
// before.
inline bool CountNodeAndSeeStop() {
  if (--pollCountdown != 0) [[likely]]
    return false;
  CheckSearchLimits();
  return searchStop != 0;
}

}  // namespace quintar
