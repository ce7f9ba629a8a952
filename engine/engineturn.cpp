#include "engine/engineturn.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/console.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/enginemove.h"
#include "engine/gamemanagement.h"
#include "eval/evalparams.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"

namespace quintar {

i16 rootScore = 0;
float lastMoveScore = 0.0f;
int resignEnabled = 0;
int resignScore = kDefaultResignScore;
int resignCount = kDefaultResignCount;
int resignCounter = 0;
int drawOfferEnabled = 0;
int futileOfferMade = 0;

void ResetEngineTurnState() {
  rootScore = 0;
  lastMoveScore = 0.0f;
  resignEnabled = 0;
  resignScore = kDefaultResignScore;
  resignCount = kDefaultResignCount;
  resignCounter = 0;
  drawOfferEnabled = 0;
  futileOfferMade = 0;
}

void ClearScores() {
  rootScore = 0;
  lastMoveScore = 0.0f;
}

namespace {

// Both sides at or below this much material (kings included) is the endgame.
constexpr i32 kEndgameMaterial = 5000;
// Draw offers begin at this move count, and are renewed at the listed ones.
constexpr int kDrawOfferMoveCount = 240;
constexpr int kDrawRenewalCounts[] = {300, 320, 340, 360, 380};

void PrintMatedResult() {
  Print(engineColor == kWhite ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
}

void PrintMatingResult() {
  Print(engineColor == kWhite ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
}

// Counts a hopeless move; true when the engine resigns with it.
bool Resigns(i16 score) {
  if (score < -resignScore && resignCounter < resignCount) {
    Print("[quintar] score is %d | concede score is -%d\n", score, resignScore);
    if (icsMode) {
      Print("tellics whisper [quintar] score is %d | concede score is -%d\n", score, resignScore);
    }
    resignCounter += 1;
    if (resignCounter == resignCount) {
      Print("resign\n");
      if (icsMode) Print("tellics say I resign\n");
      return true;
    }
    return false;
  }
  resignCounter = 0;
  return false;
}

void OfferDraw() {
  Print("\noffer draw\n");
  if (icsMode) Print("tellics say offer draw\n");
}

void ConsiderDrawOffers(i16 score) {
  if (moveCount >= kDrawOfferMoveCount && score <= 0 && !drawAcceptable) {
    OfferDraw();
    SetDrawAcceptable(1);
  } else if (futilePosition && !futileOfferMade) {
    Print("\n[Quintar] futile position\n");
    OfferDraw();
    futileOfferMade = 1;
  }
  for (int renewal : kDrawRenewalCounts) {
    if (moveCount == renewal) SetDrawAcceptable(0);
  }
}

}  // namespace

void NoteEndgameIfReached() {
  if (!endgameFlag && !analyzeMode && materialSum[kWhite] <= kEndgameMaterial &&
      materialSum[kBlack] <= kEndgameMaterial) {
    SetEndgameFlag(1);
    Print("\n[Quintar] endgame reached\n");
  }
}

bool SearchRoot(i8 depth, Move* best, i16* score) {
  if (RootSearch(depth, best, score)) return true;
  if (!IsSquareAttacked(kingSquare[sideToMove], !sideToMove)) {
    Print("1/2-1/2 {Stalemate}\n");
  } else if (lastMoveScore == kAnnouncedMate || lastMoveScore == -kAnnouncedMate) {
    Print(sideToMove == kBlack ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
  }
  // The engine stops playing; the next search (after an undo, say) is not
  // cut short.
  StopPlaying();
  return false;
}

// The engine's own move: endgame detection, the evaluation set-up, the root
// search, then the game-end rules and the move. A game too long for the
// stacks, an unplayable position, or a search without a move leave the
// engine in force mode so that the next command is read.
bool EngineTurn() {
  if (ply >= kMaxGamePly) {
    Print("Error (game too long): no room for the engine's move\n");
    StopPlaying();
    return true;
  }
  if (!PositionIsPlayable()) {
    Print("tellusererror Unplayable position\n");
    StopPlaying();
    return true;
  }
  NoteEndgameIfReached();
  PrepareEvaluation();
  Move best{};
  searchAbandoned = 0;
  SetSearchPollHook(WatchInputDuringGameSearch);
  SearchRoot(static_cast<i8>(depthLimit), &best, &rootScore);
  SetSearchPollHook(nullptr);
  // A new game, force mode, a result or quit arrived while thinking: no
  // move is played, and the loop carries out the lines first.
  if (searchAbandoned) return true;
  if (best.from == 0) {
    // No legal move (SearchRoot has written the result) or no depth
    // to search: either way the engine waits for commands.
    StopPlaying();
    return true;
  }
  return FinishEngineTurn(best, rootScore);
}

// Mate, resignation and the draw claim end the game before the move is
// shown; otherwise the move and its score are printed, a mate is announced
// or draws are offered, and the move is made.
bool FinishEngineTurn(const Move& best, i16 score) {
  if (score <= -kAnnouncedMate) {
    PrintMatedResult();
    StopPlaying();
    return false;
  }
  if (resignEnabled && !analyzeMode && Resigns(score)) {
    StopPlaying();
    return false;
  }
  if (insufficientMaterial && insufDrawEnabled) {
    Print("[Quintar] claiming draw (insufficient material)\n");
    Print("game is a draw\n");
    StopPlaying();
    return false;
  }

  FormatMoveText(best, commandWord);
  Print("move %s\n", EngineMoveText(best, commandWord));
  // A comment to the GUI: a line that begins with "move" is taken for a move.
  Print("# move count = %d\n", moveCount);
  if (icsMode) Print("tellics whisper kibitz %s\n", commandWord);
  lastMoveScore = score;
  Print("\nbest move score = %0.2f\n", lastMoveScore / 100);
  if (icsMode) Print("tellics whisper kibitz best move score = %0.2f\n", lastMoveScore / 100);

  if (lastMoveScore == kAnnouncedMate) {
    PrintMatingResult();
    StopPlaying();
    return true;
  }
  if (drawOfferEnabled && !analyzeMode) ConsiderDrawOffers(score);
  MakeMove(best);
  return true;
}

}  // namespace quintar
