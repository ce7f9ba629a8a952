#include "engine/uciloop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/console.h"
#include "board/coordinatemove.h"
#include "board/position.h"
#include "engine/engineturn.h"
#include "engine/gamemanagement.h"
#include "engine/inputlines.h"
#include "engine/startup.h"
#include "engine/ucigo.h"
#include "engine/ucioptions.h"
#include "engine/uciposition.h"
#include "eval/evalparams.h"
#include "search/rootsearch.h"
#include "search/settings.h"
#include "search/timecontrol.h"

namespace quintar {

namespace {

constexpr const char* kEngineName = "Quintar 1.30";
constexpr const char* kEngineAuthor = "T.Kestrel";
constexpr const char* kRemarkPrefix = "info string ";

// The best move of an infinite (or pondering) search that ended by itself:
// UCI wants it only after "stop" (or "ponderhit").
bool bestMovePending = false;
Move pendingBestMove{};
// A line that ends the running search has arrived (or the input ended).
bool searchEndedByInput = false;
bool optionDefaultsLoaded = false;

// The first word of a line, compared with a name.
bool LineIs(const char* line, const char* name) {
  while (*line == ' ' || *line == '\t') ++line;
  const std::size_t length = std::strlen(name);
  if (std::strncmp(line, name, length) != 0) return false;
  const char after = line[length];
  return after == '\0' || after == ' ' || after == '\t' || after == '\n' || after == '\r';
}

bool IsBlank(const char* line) {
  for (; *line != '\0'; ++line) {
    if (*line != ' ' && *line != '\t' && *line != '\n' && *line != '\r') return false;
  }
  return true;
}

void PrintBestMove(const Move& move) {
  if (move.from == 0) {
    PrintProtocol("bestmove 0000\n");
    return;
  }
  char text[kCoordinateMoveSize];
  FormatCoordinateMove(move, text);
  PrintProtocol("bestmove %s\n", text);
}

void FlushPendingBestMove() {
  if (!bestMovePending) return;
  bestMovePending = false;
  PrintBestMove(pendingBestMove);
}

// The running search only waits for its input (an infinite or pondering
// search): a command that belongs after it ends it too.
bool searchWaitsForInput = false;

// The lines that end a running search: "stop", "ponderhit" (the engine
// does not ponder: the move is played at once) and "quit". Other commands
// wait for the search to end, as the lines of a script do, except that a
// search which only its input ends is ended by the commands a client sends
// after one ("position", "go", "ucinewgame"), so that a client that forgot
// its "stop" does not wait forever.
bool EndsUciSearch(const char* line) {
  if (LineIs(line, "stop") || LineIs(line, "ponderhit") || LineIs(line, "quit")) return true;
  return searchWaitsForInput &&
         (LineIs(line, "position") || LineIs(line, "go") || LineIs(line, "ucinewgame"));
}

// A "go" waiting behind the running search starts the next one: the lines
// after it (its "stop" among them) are that search's, and are neither read
// nor looked at until it runs.
bool nextSearchWaiting = false;

bool StartsNextSearch(const char* line) { return !searchWaitsForInput && LineIs(line, "go"); }

// Where the reading of arrived lines stops: at a line that ends the search
// or one that starts the next.
bool StopsReading(const char* line) { return EndsUciSearch(line) || StartsNextSearch(line); }

// "isready" is answered the moment it is read, also during a search.
bool AnsweredAtOnce(const char* line) {
  if (!LineIs(line, "isready")) return false;
  PrintProtocol("readyok\n");
  return true;
}

// Looks through the waiting lines not yet seen: true when one ends the
// search. A waiting "isready" is answered and emptied.
bool WaitingLineEndsSearch() {
  while (!nextSearchWaiting) {
    const char* line = NextUnexaminedLine();
    if (line == nullptr) break;
    if (StartsNextSearch(line)) {
      nextSearchWaiting = true;
    } else if (AnsweredAtOnce(line)) {
      EmptyLastExaminedLine();
    } else if (EndsUciSearch(line)) {
      return true;
    }
  }
  return false;
}

// The search's look at its input, every few thousand nodes. The later
// lines of a script (a regular file) come after a search with a limit, as
// they would over the xboard protocol; a search that only its input ends
// reads them as an analysis does there, so that a script's "stop" (or its
// end) ends it rather than the analysis budget of hours.
void WatchUciSearchInput() {
  if (searchStop || (!InputIsLive() && !searchWaitsForInput)) return;
  bool ends = WaitingLineEndsSearch();
  if (!ends && !nextSearchWaiting) {
    ReadArrivedLines(StopsReading, AnsweredAtOnce);
    ends = WaitingLineEndsSearch();
  }
  if (ends || InputEnded()) {
    searchEndedByInput = true;
    RequestSearchStop();
  }
}

i64 Clamp(i64 value, i64 low, i64 high) { return value < low ? low : value > high ? high : value; }

// The budget of a clock: the same share as over the xboard protocol, which
// never takes the whole clock.
i32 ClockBudget(i64 clockMs, i64 incrementMs, i64 movesToGo) {
  const i64 clock = Clamp(clockMs, 0, 0x7FFFFFFFLL);
  SetMovesToControl(static_cast<int>(Clamp(movesToGo, 0, 1000)));
  SetLevel(static_cast<int>(Clamp(movesToGo, 0, 1000)), clock, Clamp(incrementMs, 0, 0x7FFFFFFFLL));
  return moveTimeBudget;
}

// The depth, time and node limits of the search "go" asks for; the depth
// to search is returned.
int SetSearchLimits(const GoLimits& limits) {
  const Color side = sideToMove;
  SetSearchNodeCap(limits.nodes);
  SetFixedMoveTime(-1);
  int depth = kMaxDepthLimit;
  if (limits.depth >= 0) depth = static_cast<int>(Clamp(limits.depth, 1, kMaxDepthLimit));
  if (limits.mate >= 0) depth = static_cast<int>(Clamp(2 * limits.mate - 1, 1, kMaxDepthLimit));
  const bool byDepthOrNodes = limits.depth >= 0 || limits.mate >= 0 || limits.nodes >= 0;
  if (limits.moveTimeMs >= 0) {
    const i64 ms = Clamp(limits.moveTimeMs, 0, 0x7FFFFFFFLL);
    SetFixedMoveTime(ms);
    SetMoveTimeBudget(static_cast<i32>(ms));
  } else if (limits.infinite || limits.ponder) {
    SetMoveTimeBudget(kAnalysisBudgetMs);
  } else if (limits.clockMs[side] >= 0) {
    SetMoveTimeBudget(
        ClockBudget(limits.clockMs[side], limits.incrementMs[side], limits.movesToGo));
  } else if (byDepthOrNodes) {
    SetMoveTimeBudget(kDepthOnlyBudget);
  } else {
    SetMoveTimeBudget(kDefaultMoveBudgetMs);
  }
  return depth;
}

// The evaluation's set-up before a search, as for the engine's move in a
// game (the endgame noted once it is reached), or as for an analysis.
void PrepareForSearch(bool analysis) {
  if (analysis) {
    ScalePieceSquareSources();
    return;
  }
  NoteEndgameIfReached();
  PrepareEvaluation();
}

void CommandGo(const char* line) {
  GoLimits limits;
  char unknown[kUnknownWordSize];
  if (ParseGoLimits(line, &limits, unknown) > 0) Print("go: '%s' ignored\n", unknown);
  StartUciGameIfNone();
  if (!PositionIsPlayable()) {
    Print("the position cannot be searched\n");
    PrintBestMove(Move{});
    return;
  }
  const bool hold = limits.infinite || limits.ponder;
  SetEngineColor(sideToMove);
  const int depth = SetSearchLimits(limits);
  SetAnalyzeMode(hold ? 1 : 0);
  PrepareForSearch(hold);

  searchEndedByInput = false;
  searchWaitsForInput = hold;
  nextSearchWaiting = false;
  SetSearchPollHook(WatchUciSearchInput);
  Move best{};
  i16 score = 0;
  const bool hasMove = RootSearch(static_cast<i8>(depth), &best, &score);
  SetSearchPollHook(nullptr);
  SetAnalyzeMode(0);
  SetSearchNodeCap(-1);
  if (!hasMove) {
    const bool inCheck = IsSquareAttacked(kingSquare[sideToMove], !sideToMove);
    PrintProtocol("info depth 0 score %s\n", inCheck ? "mate 0" : "cp 0");
    best = Move{};
  }
  if (hold && !searchEndedByInput) {
    bestMovePending = true;
    pendingBestMove = best;
    return;
  }
  PrintBestMove(best);
}

void CommandUci() {
  if (!optionDefaultsLoaded) {
    LoadUciOptionDefaults();
    optionDefaultsLoaded = true;
  }
  PrintProtocol("id name %s\n", kEngineName);
  PrintProtocol("id author %s\n", kEngineAuthor);
  PrintUciOptions();
  PrintProtocol("uciok\n");
}

void CommandQuit() {
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

bool NextLineIsUci() {
  const char* line = PeekInputLine();
  return line != nullptr && LineIs(line, "uci");
}

void CarryOutUciLine(const char* line) {
  if (IsBlank(line)) return;
  if (LineIs(line, "isready")) {
    PrintProtocol("readyok\n");
    return;
  }
  // Any other command comes after the search: its move goes out first.
  FlushPendingBestMove();
  if (LineIs(line, "uci")) {
    CommandUci();
  } else if (LineIs(line, "debug") || LineIs(line, "register") || LineIs(line, "stop") ||
             LineIs(line, "ponderhit")) {
    // Nothing to do: no search runs, and the engine has no debug mode and
    // needs no registration.
  } else if (LineIs(line, "setoption")) {
    CommandSetOption(line);
  } else if (LineIs(line, "ucinewgame")) {
    StartUciGame();
  } else if (LineIs(line, "position")) {
    CommandPosition(line);
  } else if (LineIs(line, "go")) {
    CommandGo(line);
  } else if (LineIs(line, "quit")) {
    CommandQuit();
  } else {
    char word[kUnknownWordSize] = "";
    std::sscanf(line, "%31s", word);
    Print("unknown command %s: ignored\n", word);
  }
}

void RunUciSession() {
  SetLongLines(true);
  SetRemarkPrefix(kRemarkPrefix);
  SetUciOutput(1);
  SetPostThinking(1);
  // The start-up lines end on a prompt without its newline.
  PrintProtocol("\n");
  static char line[kLongLineSize];
  while (ReadInputLine(line)) CarryOutUciLine(line);
  FlushPendingBestMove();
}

void ResetUciLoopState() {
  bestMovePending = false;
  pendingBestMove = Move{};
  searchEndedByInput = false;
  searchWaitsForInput = false;
  nextSearchWaiting = false;
  optionDefaultsLoaded = false;
}

}  // namespace quintar
