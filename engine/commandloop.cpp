#include "engine/commandloop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/console.h"
#include "board/position.h"
#include "engine/config.h"
#include "engine/enginemove.h"
#include "engine/engineturn.h"
#include "engine/gamemanagement.h"
#include "engine/memorylimit.h"
#include "engine/moveinput.h"
#include "engine/protocolinput.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

char inputLine[kLineSize];
char commandWord[kLineSize];

int xboardMode = 0;
int moveCount = 0;
int gameInitialised = 0;
int bookthinkerMode = 0;
int depthLimit = kMaxDepthLimit;
int analysisPending = 0;
int searchAbandoned = 0;

namespace {

// Scores at or below this make the engine accept a draw offer.
constexpr int kAcceptDrawScore = -300;
// Characters that never occur in a move in coordinate notation.
constexpr const char* kNonMoveCharacters = "ijklmopstuvwxyz90";

constexpr const char* kFeatureLines[] = {
    "feature colors=1\n",   "feature myname=\"Quintar %s by T.Kestrel\"\n",
    "feature time=1\n",     "feature pause=0\n",
    "feature sigint=0\n",   "feature sigterm=0\n",
    "feature reuse=0\n",    "feature draw=1\n",
    "feature random=0\n",   "feature variants=\"normal\"\n",
    "feature setboard=1\n", "feature ping=1\n",
    "feature ics=1\n",      "feature memory=1\n",
    "feature name=1\n",     "feature analyze=1\n",
    "feature nps=1\n",      "feature done=1\n",
};

// A command before the first game chose how the engine plays ("force",
// "white", "black", "result"): the game that starts later keeps that.
int playChosenBeforeGame = 0;

bool Is(const char* name) { return std::strcmp(commandWord, name) == 0; }

// The game exists from the first command that needs a position, as if
// "new" had come first: the start position, the table and the
// configuration. Settings sent before it ("sd", "st", "level", "post",
// "force" and the like) keep their effect.
void StartGameIfNone() {
  if (gameInitialised) return;
  const int force = forceMode;
  const Color color = engineColor;
  const int moves = moveCount;
  const int depth = depthLimit;
  const int clock = clockTime;
  const i64 nodes = nodesPerSecond;
  InitializeEngine();
  gameInitialised = 1;
  if (playChosenBeforeGame) {
    SetForceMode(force);
    SetEngineColor(color);
  } else {
    SetEngineColor(kBlack);
  }
  moveCount = moves;
  // The time control: "st" and "level" hold as the game set them up; the
  // clock of a "time" and a depth of "sd" are taken as they came, with the
  // configuration's time use; with neither the default budget holds.
  depthLimit = depth;
  if (ClockCommandGiven()) {
    if (fixedMoveTimeMs < 0) {
      SetClockTime(clock);
      SetMoveTimeBudget(BudgetFromClock(clockTime));
    }
  } else if (depth != kMaxDepthLimit) {
    SetDepthOnlyBudget();
  }
  SetNodesPerSecond(nodes);
}

void ChoosePlay() {
  if (!gameInitialised) playChosenBeforeGame = 1;
}

// "white" and "black": that side is to move and the engine plays the other
// one (the other way round in book-thinker mode); neither starts a search.
void CommandSideToMove(Color side) {
  StartGameIfNone();
  ChoosePlay();
  PassTheMoveTo(side);
  const Color engineSide = side == kWhite ? kBlack : kWhite;
  SetEngineColor(bookthinkerMode ? side : engineSide);
}

// A position the searches cannot handle keeps the engine from thinking:
// it says so and stays in force mode. True when it refused.
bool RefuseUnplayablePosition() {
  if (PositionIsPlayable()) return false;
  Print("tellusererror Unplayable position\n");
  StopPlaying();
  return true;
}

void CommandQuit() {
  Print("\nquintar terminating!\n");
  if (icsMode) Print("tellics say quintar terminating!\n");
  std::exit(0);
}

void CommandGo() {
  StartGameIfNone();
  if (RefuseUnplayablePosition()) return;
  SetEngineColor(sideToMove);
  SetForceMode(0);
  if (moveCount > 0) {
    moveCount = moveCount / 2;
    SetMovesToControl(SaturateToInt(static_cast<i64>(levelMoves) - moveCount));
    SetMoveTimeBudget(SaturateToInt(static_cast<i64>(moveTimeBudget) + movesToControl / 10));
  }
}

void CommandNew() {
  gameInitialised = 1;
  InitializeEngine();
  // While analysing, the analysis goes on with the new game's position.
  SetForceMode(analyzeMode ? 1 : 0);
  SetEngineColor(kBlack);
  moveCount = 0;
  if (icsMode) Print("tellics say Thanks for playing me!\n");
}

// The depth limit of the next searches. Without a clock command the search
// runs to that depth; with one it keeps to both.
void CommandSd() {
  int n;
  if (ReadCommandNumbers(inputLine, &n, 1) != 1) return;
  SetDepthOnlyBudget();
  depthLimit = static_cast<i8>(n);
  Print("\ndepth set to %d\n", n);
  // The depth is kept in 8 bits; one that comes out as 0 searches nothing,
  // and a negative one plays the first ordered move without a search.
  if (depthLimit == 0) {
    Print("[quintar] depth %d leaves 0 plies to search: the engine will not move\n", n);
  } else if (depthLimit < 0) {
    Print(
        "[quintar] depth %d leaves no plies to search: the engine plays its first ordered "
        "move unsearched\n",
        n);
  }
}

void CommandProtover() {
  for (const char* line : kFeatureLines) Print(line, kVersionString);
}

void CommandVariant() {
  char name[kLineSize] = "";
  std::sscanf(inputLine, "variant %255s", name);
  if (std::strcmp(name, "normal") != 0) Print("unknown variant\n");
}

// The most memory the engine may use, in megabytes: the next game's table
// is the largest that fits beside the engine's own memory.
void CommandMemory() {
  if (!memoryCommandEnabled) return;
  int megabytes;
  if (ReadCommandNumbers(inputLine, &megabytes, 1) != 1) return;
  SetRequestedTtBits(TtBitsForMemory(static_cast<i64>(megabytes) * kMegabyte,
                                     EngineResidentBytes() + kSearchReserveBytes));
}

void CommandTold() {
  const char* text = std::strlen(inputLine) > 5 ? inputLine + 5 : "";
  Print("tellics kibitz %s\n", text);
  Print("tellics draw\n");
}

// The opponent's draw offer: accepted with "offer draw", declined the
// protocol's way, by saying nothing (a GUI reads any answer that mentions
// the draw as its acceptance).
void CommandDraw() {
  if (drawAcceptable || rootScore <= kAcceptDrawScore) {
    Print("\noffer draw\n");
    if (icsMode) Print("tellics say offer draw\n");
  }
}

// The time per move, in seconds with a fraction ("st 0.3"); it lasts until
// a "level".
void CommandSt() {
  i64 milliseconds = 0;
  if (!ParseMoveTime(inputLine, &milliseconds)) return;
  SetMoveTimeBudget(SaturateToInt(milliseconds));
  SetFixedMoveTime(milliseconds);
}

// Nodes counted as one second of thinking time ("nps N", until the next
// game); 0 or less times the search by the clock again.
void CommandNps() {
  int nodes;
  if (ReadCommandNumbers(inputLine, &nodes, 1) == 1) SetNodesPerSecond(nodes);
}

void CommandUndo() {
  char word[kLineSize] = "";
  std::sscanf(inputLine, "undo %255s", word);
  UndoMoves(word);
}

void CommandPing() {
  int n;
  if (ReadCommandNumbers(inputLine, &n, 1) == 1) Print("pong %d\n", n);
}

void CommandName() {
  char name[kLineSize];
  if (std::sscanf(inputLine, "name %255s", name) != 1) return;
  Print("opponent's name is %s\n", name);
  if (icsMode) Print("tellics say Quintar is playing %s\n", name);
}

// The engine's clock in centiseconds: the budget is its share of it.
void CommandTime() {
  // A "time" without a number counts as an empty clock.
  int centiseconds = clockTime;
  if (ReadCommandNumbers(inputLine, &centiseconds, 1) != 1) centiseconds = 0;
  SetClockTime(centiseconds);
  SetMoveTimeBudget(BudgetFromClock(clockTime));
}

// Moves per control, base (minutes or minutes:seconds) and increment
// (seconds); a level ends the per-move time of "st". Numbers not given
// keep their values.
void CommandLevel() {
  LevelControl level{levelMoves, levelBaseMs < 0 ? 0 : levelBaseMs, levelIncrementMs};
  ParseLevel(inputLine, &level);
  SetLevel(level.moves, level.baseMs, level.incrementMs);
}

// The first word of a line, compared with a command name.
bool LineIs(const char* line, const char* name) {
  char word[kLineSize] = "";
  std::sscanf(line, "%255s", word);
  return std::strcmp(word, name) == 0;
}

// Lines that ask for nothing to be done now: blank lines, and the status
// request "." of a GUI during analysis.
bool IsIdleLine(const char* line) {
  char word[kLineSize] = "";
  return std::sscanf(line, "%255s", word) != 1 || std::strcmp(word, ".") == 0;
}

// A GUI's request for a status line during analysis.
bool IsStatusRequest(const char* line) { return LineIs(line, "."); }

bool IsNotIdleLine(const char* line) { return !IsIdleLine(line); }

// The first line that `ends` picks among those waiting unexamined, then
// among those that have arrived meanwhile (lines `forget` picks are dropped
// as they arrive); nullptr when there is none.
const char* FindEndingLine(LineTest ends, LineTest forget) {
  for (int look = 0; look < 2; ++look) {
    while (const char* line = NextUnexaminedLine()) {
      if (ends(line)) return line;
    }
    if (look == 0) ReadArrivedLines(ends, forget);
  }
  return nullptr;
}

// During analysis any line but "." and blank ones ends the search, and so
// does the end of the input. Status requests that arrive meanwhile are
// forgotten (they would do nothing when their turn came), so that a GUI
// that asks for them all through a long analysis never fills the queue.
void WatchInputDuringAnalysis() {
  if (searchStop) return;
  if (FindEndingLine(IsNotIdleLine, IsStatusRequest) != nullptr || InputEnded()) {
    RequestSearchStop();
  }
}

// Carries out the line in inputLine (steps after the read).
void CarryOutLine() {
  if (inputLine[0] == '\n') return;
  if (!xboardMode) Print("\n> ");
  commandWord[0] = '\0';
  std::sscanf(inputLine, "%255s", commandWord);

  if (Is("quit")) {
    CommandQuit();
  } else if (Is("exit") && analyzeMode) {
    SetAnalyzeMode(0);
  } else if (Is("go")) {
    CommandGo();
  } else if (Is("new")) {
    CommandNew();
  } else if (Is("sd")) {
    CommandSd();
  } else if (Is("protover")) {
    CommandProtover();
  } else if (Is("variant")) {
    CommandVariant();
  } else if (Is("memory")) {
    CommandMemory();
  } else if (Is("ics")) {
    SetIcsMode(inputLine[4] == '-' ? 0 : 1);
  } else if (Is("told")) {
    CommandTold();
  } else if (Is("whispered") || Is("heardkibitz") || Is("heardshout") || Is("heardsshout")) {
  } else if (Is("rating")) {
  } else if (Is("edit")) {
    StartGameIfNone();
    EditPosition();
  } else if (Is("setboard")) {
    StartGameIfNone();
    SetBoardFromFen(std::strstr(inputLine, "setboard") + std::strlen("setboard"));
  } else if (Is("white")) {
    CommandSideToMove(kWhite);
  } else if (Is("black")) {
    moveCount += 1;
    CommandSideToMove(kBlack);
  } else if (Is("force")) {
    ChoosePlay();
    StopPlaying();
  } else if (Is("draw")) {
    CommandDraw();
  } else if (Is("result")) {
    // The game is over: the engine stops playing it.
    ChoosePlay();
    StopPlaying();
  } else if (Is("st")) {
    CommandSt();
  } else if (Is("nps")) {
    CommandNps();
  } else if (Is("undo")) {
    StartGameIfNone();
    CommandUndo();
  } else if (Is("remove")) {
    StartGameIfNone();
    UndoMoves("2");
  } else if (Is("ping")) {
    CommandPing();
  } else if (Is("name")) {
    CommandName();
  } else if (Is("analyze")) {
    StartGameIfNone();
    SetAnalyzeMode(1);
    RunAnalysis();
  } else if (Is("time")) {
    CommandTime();
  } else if (Is("level")) {
    CommandLevel();
  } else if (Is("?")) {
    // Move Now: a search that runs ends at once (see the search-time
    // watch); with none running there is nothing to do.
  } else if (Is(".") && analyzeMode) {
    // A GUI's request for a status line during analysis: not answered.
  } else if (Is("otim")) {
    int centiseconds = opponentTime;
    ReadCommandNumbers(inputLine, &centiseconds, 1);
    SetOpponentTime(centiseconds);
  } else if (Is("post")) {
    SetPostThinking(1);
    Print("Thinking output (pv lines) is on\n");
  } else if (Is("nopost")) {
    SetPostThinking(0);
    Print("Thinking output (pv lines) is off\n");
  } else if (Is("xboard")) {
    xboardMode = 1;
    Print("feature done=0\n");
  } else if (Is("computer") || Is("easy") || Is("hard") || Is("accepted") || Is("rejected") ||
             Is("random")) {
  } else if (std::strpbrk(inputLine, kNonMoveCharacters) == nullptr) {
    if (commandWord[0] != '\0') StartGameIfNone();
    ParseInputMove(commandWord);
  } else if (moveCount != 0) {
    Print("Error (unknown command): %s\n", commandWord);
  }
}

}  // namespace

void SetDepthLimit(int depth) { depthLimit = depth; }

// Analysis mode lasts until "exit": a line that changed the position (or
// asked for anything but a status line) has the analysis run again.
bool HandleInputLine() {
  if (!ReadInputLine(inputLine)) return false;
  CarryOutLine();
  if (analyzeMode && !IsIdleLine(inputLine) && !LineIs(inputLine, "analyze")) {
    analysisPending = 1;
  }
  return true;
}

namespace {

// The lines that end a game search: "?" plays the best move found so far,
// the others abandon the search.
bool IsMoveNowLine(const char* line) { return LineIs(line, "?"); }

bool AbandonsGameSearch(const char* line) {
  return LineIs(line, "new") || LineIs(line, "force") || LineIs(line, "result") ||
         LineIs(line, "quit");
}

bool EndsGameSearch(const char* line) { return IsMoveNowLine(line) || AbandonsGameSearch(line); }

}  // namespace

// A script's later lines do not interrupt: they come after the move. When
// the input ends (the GUI has gone), the best move found so far is played.
void WatchInputDuringGameSearch() {
  if (searchStop || !InputIsLive()) return;
  if (const char* line = FindEndingLine(EndsGameSearch, nullptr)) {
    RequestSearchStop();
    if (AbandonsGameSearch(line)) searchAbandoned = 1;
    return;
  }
  if (InputEnded()) RequestSearchStop();
}

// The search of analyze mode: force mode, no time or depth limit but the
// input, its own thinking output; the engine's move is never played. The
// game's budget and depth limit come back afterwards, so that a "go" after
// "exit" plays under the time control and "sd" in force, not for hours.
void RunAnalysis() {
  analysisPending = 0;
  SetForceMode(1);
  const i32 gameBudget = moveTimeBudget;
  const int gameDepth = depthLimit;
  SetMoveTimeBudget(kAnalysisBudgetMs);
  depthLimit = kMaxDepthLimit;
  if (!RefuseUnplayablePosition()) {
    ScalePieceSquareSources();
    SetSearchPollHook(WatchInputDuringAnalysis);
    Move best{};
    SearchRoot(kMaxDepthLimit, &best, &rootScore);
    SetSearchPollHook(nullptr);
  }
  SetMoveTimeBudget(gameBudget);
  depthLimit = gameDepth;
}

// Before every line: when the engine is to move it plays its turn instead
// of reading, and in analyze mode a changed position is analysed first.
// Returns at end of input or when the turn ends the game.
void CommandLoop() {
  SetForceMode(1);
  lastMoveScore = 0.0f;
  for (;;) {
    if (engineColor == sideToMove && forceMode == 0 && !searchAbandoned) {
      if (!EngineTurn()) return;
      continue;
    }
    if (analyzeMode && analysisPending && forceMode) {
      RunAnalysis();
      continue;
    }
    if (!HandleInputLine()) return;
    searchAbandoned = 0;
  }
}

void ResetCommandLoopState() {
  inputLine[0] = '\0';
  commandWord[0] = '\0';
  xboardMode = 0;
  moveCount = 0;
  gameInitialised = 0;
  bookthinkerMode = 0;
  depthLimit = kMaxDepthLimit;
  analysisPending = 0;
  searchAbandoned = 0;
  playChosenBeforeGame = 0;
  inputStream = stdin;
  ResetInput();
  SetLongLines(false);
}

}  // namespace quintar
