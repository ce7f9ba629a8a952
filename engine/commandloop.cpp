#include "engine/commandloop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "engine/config.h"
#include "engine/enginemove.h"
#include "engine/engineturn.h"
#include "engine/gamemanagement.h"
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
int blackToMoveHint = 0;
int bookthinkerMode = 0;
int depthLimit = 96;

std::FILE* inputStream = stdin;

namespace {

// Budget of "sd": more than nine hours, so only the depth limits the search.
constexpr i32 kDepthOnlyBudget = 33554432;
constexpr i32 kAnalyzeBudget = 10000000;
constexpr int kAnalyzeDepth = 96;
// Scores at or below this make the engine accept a draw offer.
constexpr int kAcceptDrawScore = -300;
// Characters that never occur in a move in coordinate notation.
constexpr const char* kNonMoveCharacters = "ijklmopstuvwxyz90";

constexpr const char* kFeatureLines[] = {
    "feature colors=1\n",       "feature myname=\"Quintar %s by T.Kestrel\"\n",
    "feature time=1\n",         "feature pause=0\n",
    "feature sigint=0\n",       "feature sigterm=0\n",
    "feature reuse=0\n",        "feature draw=1\n",
    "feature random=0\n",       "feature variants=\"normal\"\n",
    "feature setboard=0\n",     "feature ping=0\n",
    "feature ics=1\n",          "feature memory=1\n",
    "feature name=1\n",         "feature analyze=1\n",
    "feature done=1\n",
};

bool Is(const char* name) { return std::strcmp(commandWord, name) == 0; }

// Table bits chosen by "memory N" (megabytes); -1 leaves the size as it is.
int BitsForMemory(int megabytes) {
  if (megabytes == 17) return 18;
  if (megabytes < 5) return 16;
  if (megabytes <= 9) return 17;
  if (megabytes <= 16) return 18;
  if (megabytes <= 25) return 20;
  if (megabytes <= 49) return 19;
  if (megabytes <= 99) return 22;
  if (megabytes <= 199) return 23;
  return -1;
}

// A position the searches cannot handle keeps the engine from thinking:
// it says so and stays in force mode. True when it refused.
bool RefuseUnplayablePosition() {
  if (PositionIsPlayable()) return false;
  std::printf("tellusererror Unplayable position\n");
  StopPlaying();
  return true;
}

void CommandQuit() {
  std::printf("\nquintar terminating!\n");
  if (icsMode) std::printf("tellics say quintar terminating!\n");
  std::exit(0);
}

void CommandGo() {
  if (!gameInitialised && !positionEdited) {
    InitializeEngine();
    gameInitialised = 1;
  }
  if (blackToMoveHint) ApplyBlackToMoveHint();
  if (RefuseUnplayablePosition()) return;
  SetEngineColor(sideToMove);
  SetForceMode(0);
  if (moveCount > 0) {
    moveCount = moveCount / 2;
    movesToControl = SaturateToInt(static_cast<i64>(levelMoves) - moveCount);
    moveTimeBudget = SaturateToInt(static_cast<i64>(moveTimeBudget) + movesToControl / 10);
  }
}

void CommandNew() {
  gameInitialised = 1;
  InitializeEngine();
  SetForceMode(0);
  SetEngineColor(kBlack);
  moveCount = 0;
  if (icsMode) std::printf("tellics say Thanks for playing me!\n");
}

void CommandSd() {
  int n;
  if (ReadCommandNumbers(inputLine, &n, 1) != 1) return;
  moveTimeBudget = kDepthOnlyBudget;
  depthLimit = static_cast<i8>(n);
  std::printf("\ndepth set to %d\n", n);
  // The depth is kept in 8 bits; one that comes out as 0 searches nothing.
  if (depthLimit == 0) {
    std::printf("[quintar] depth %d leaves 0 plies to search: the engine will not move\n", n);
  }
}

void CommandProtover() {
  for (const char* line : kFeatureLines) std::printf(line, kVersionString);
}

void CommandVariant() {
  char name[kLineSize] = "";
  std::sscanf(inputLine, "variant %255s", name);
  if (std::strcmp(name, "normal") != 0) std::printf("unknown variant\n");
}

void CommandMemory() {
  if (!memoryCommandEnabled) return;
  int megabytes;
  if (ReadCommandNumbers(inputLine, &megabytes, 1) != 1) return;
  const int bits = BitsForMemory(megabytes);
  if (bits >= 0) requestedTtBits = bits;
}

void CommandTold() {
  const char* text = std::strlen(inputLine) > 5 ? inputLine + 5 : "";
  std::printf("tellics kibitz %s\n", text);
  std::printf("tellics draw\n");
}

void CommandDraw() {
  if (drawAcceptable || rootScore <= kAcceptDrawScore) {
    std::printf("\noffer draw\n");
    if (icsMode) std::printf("tellics say offer draw\n");
    return;
  }
  std::printf("\ndraw offer declined!\n");
  std::printf("Quintar is still optimistic about it's chances\n");
  std::printf("to win!\n");
  if (icsMode) {
    std::printf("tellics say draw offer declined!\n");
    std::printf("tellics say still optimistic about my chances\n");
  }
}

void CommandSt() {
  int seconds;
  if (ReadCommandNumbers(inputLine, &seconds, 1) != 1) return;
  moveTimeBudget = SaturateToInt(static_cast<i64>(seconds) * 1000);
}

void CommandUndo() {
  char word[kLineSize] = "";
  std::sscanf(inputLine, "undo %255s", word);
  UndoMoves(word);
}

void CommandPing() {
  int n;
  if (ReadCommandNumbers(inputLine, &n, 1) == 1) std::printf("pong %d\n", n);
}

void CommandName() {
  char name[kLineSize];
  if (std::sscanf(inputLine, "name %255s", name) != 1) return;
  std::printf("opponent's name is %s\n", name);
  if (icsMode) std::printf("tellics say Quintar is playing %s\n", name);
}

void CommandAnalyze() {
  SetForceMode(1);
  moveTimeBudget = kAnalyzeBudget;
  SetAnalyzeMode(1);
  depthLimit = kAnalyzeDepth;
  if (blackToMoveHint) ApplyBlackToMoveHint();
  if (RefuseUnplayablePosition()) return;
  ScalePieceSquareSources();
  Move best{};
  SearchRoot(kAnalyzeDepth, &best, &rootScore);
}

void CommandTime() {
  if (ReadCommandNumbers(inputLine, &clockTime, 1) != 1) return;
  moveTimeBudget = BudgetFromClock(clockTime);
}

// Carries out the line in inputLine (steps after the read).
void CarryOutLine() {
  if (inputLine[0] == '\n') return;
  if (!xboardMode) std::printf("\n> ");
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
    EditPosition();
  } else if (Is("white")) {
    SetEngineColor(bookthinkerMode ? kWhite : kBlack);
  } else if (Is("black")) {
    moveCount += 1;
    SetEngineColor(bookthinkerMode ? kBlack : kWhite);
  } else if (Is("a2a3") && moveCount == 0) {
    blackToMoveHint = 1;
  } else if (Is("force")) {
    StopPlaying();
  } else if (Is("draw")) {
    CommandDraw();
  } else if (Is("result")) {
    SetEngineColor(kBlack);
  } else if (Is("st")) {
    CommandSt();
  } else if (Is("undo")) {
    CommandUndo();
  } else if (Is("remove")) {
    UndoMoves("2");
  } else if (Is("ping")) {
    CommandPing();
  } else if (Is("name")) {
    CommandName();
  } else if (Is("analyze")) {
    CommandAnalyze();
  } else if (Is("time")) {
    CommandTime();
  } else if (Is("level")) {
    int level[3] = {levelMoves, clockTime, levelIncrement};
    ReadCommandNumbers(inputLine, level, 3);
    levelMoves = level[0];
    clockTime = level[1];
    levelIncrement = level[2];
  } else if (Is("?")) {
    StopPlaying();
    SetMoveNowRequest(1);
    RequestSearchStop();
  } else if (Is("otim")) {
    ReadCommandNumbers(inputLine, &opponentTime, 1);
  } else if (Is("post")) {
    SetPostThinking(1);
    std::printf("Thinking output (pv lines) is on\n");
  } else if (Is("nopost")) {
    SetPostThinking(0);
    std::printf("Thinking output (pv lines) is off\n");
  } else if (Is("xboard")) {
    xboardMode = 1;
    std::printf("feature done=0\n");
  } else if (Is("computer") || Is("easy") || Is("hard") || Is("accepted") || Is("rejected") ||
             Is("random")) {
  } else if (std::strpbrk(inputLine, kNonMoveCharacters) == nullptr) {
    ParseInputMove(commandWord);
  } else if (moveCount != 0) {
    std::printf("Error (unknown command): %s\n", commandWord);
  }
}

}  // namespace

// One line of at most 255 characters (with its newline when it fits); a
// longer line comes in pieces of 255.
bool ReadInputLine(char* buffer) {
  PrepareLineBuffer(buffer, kLineSize);
  if (std::fgets(buffer, kLineSize, inputStream) == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  // A NUL would cut every word short of what was sent ("e2<NUL>e4" read
  // as "e2"): such a line is refused as a whole and read as empty.
  if (LineHoldsNul(buffer, kLineSize)) {
    std::printf("Error (NUL byte in input): line ignored\n");
    std::strcpy(buffer, "\n");
  }
  return true;
}

bool HandleInputLine() {
  if (!ReadInputLine(inputLine)) return false;
  CarryOutLine();
  return true;
}

// Before every line: when the engine is to move it plays its turn instead
// of reading. Returns at end of input or when the turn ends the game.
void CommandLoop() {
  SetForceMode(1);
  lastMoveScore = 0.0f;
  for (;;) {
    if (engineColor == sideToMove && forceMode == 0) {
      if (!EngineTurn()) return;
      continue;
    }
    if (!HandleInputLine()) return;
  }
}

void ResetCommandLoopState() {
  inputLine[0] = '\0';
  commandWord[0] = '\0';
  xboardMode = 0;
  moveCount = 0;
  gameInitialised = 0;
  blackToMoveHint = 0;
  bookthinkerMode = 0;
  depthLimit = 96;
  inputStream = stdin;
}

}  // namespace quintar
