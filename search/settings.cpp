/*
 * Holds the front end's switches as plain global ints that the search code reads directly; the
 * setters store values as given, with no range check.
 */
#include "search/settings.h"

namespace quintar {

namespace {

constexpr int kDefaultPostThinking = 1;
constexpr int kDefaultPlainMoves = 1;

}  // namespace

int postThinking = kDefaultPostThinking;
int icsMode = 0;
int analyzeMode = 0;
int showHashStats = 0;
int positionEdited = 0;
// One request stops one search: RootSearch clears it on entry and raises searchStop instead.
int moveNowRequest = 0;
int plainMoves = kDefaultPlainMoves;
int uciOutput = 0;

// A new setting needs its start value here too, or it survives a reset.
void ResetSearchSettings() {
  postThinking = kDefaultPostThinking;
  icsMode = 0;
  analyzeMode = 0;
  showHashStats = 0;
  positionEdited = 0;
  moveNowRequest = 0;
  plainMoves = kDefaultPlainMoves;
  uciOutput = 0;
}

void SetPostThinking(int on) { postThinking = on; }
void SetIcsMode(int on) { icsMode = on; }
void SetAnalyzeMode(int on) { analyzeMode = on; }
void SetShowHashStats(int on) { showHashStats = on; }
void SetPositionEdited(int on) { positionEdited = on; }
void SetMoveNowRequest(int on) { moveNowRequest = on; }
void SetPlainMoves(int on) { plainMoves = on; }
// In iteration reports this overrides plainMoves and icsMode, but postThinking at 0 still silences
// them.
void SetUciOutput(int on) { uciOutput = on; }

}  // namespace quintar
