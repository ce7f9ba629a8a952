// The protocol command loop and the state its commands change.
#pragma once

#include <cstdio>

#include "board/types.h"
#include "engine/inputlines.h"

namespace quintar {

extern char inputLine[kLineSize];
extern char commandWord[kLineSize];

extern int analyzeMode, xboardMode, icsMode, postThinking, moveCount;
extern int gameInitialised, positionEdited, bookthinkerMode;
extern int depthLimit;
extern int moveNowRequest;
// The analysis is to be run (again) on the current position.
extern int analysisPending;
// A line that arrived during the engine's search ("new", "force",
// "result", "quit") ended it: no move is to be played.
extern int searchAbandoned;

// Search-time look at the input while the engine thinks about its move:
// "?" ends the search with the best move found, "new", "force", "result"
// and "quit" end it without a move; other lines wait.
void WatchInputDuringGameSearch();

// The analysis search of the current position; any line but "." ends it.
void RunAnalysis();

// Runs until end of input or until the engine's turn ends the game.
void CommandLoop();

// Reads one input line and carries it out (exposed for tests); false at
// end of input.
bool HandleInputLine();

// Puts the front end's state (loop flags, settings of the configuration
// file, game-end counters, clock settings) back to its value at process
// start, for tests that run many sessions in one process.
void ResetFrontEndState();

}  // namespace quintar
