// The protocol command loop and the state its commands change.
#pragma once

#include <cstdio>

#include "board/types.h"
#include "engine/inputlines.h"
#include "search/settings.h"

namespace quintar {

extern char inputLine[kLineSize];
extern char commandWord[kLineSize];

// The loop's own flags; the ones the searches read (postThinking,
// icsMode, analyzeMode, positionEdited, moveNowRequest) are in
// search/settings.h.
extern int xboardMode, moveCount;
extern int gameInitialised, bookthinkerMode;
extern int depthLimit;
// The analysis is to be run (again) on the current position.
extern int analysisPending;
// A line that arrived during the engine's search ("new", "force",
// "result", "quit") ended it: no move is to be played.
extern int searchAbandoned;

// Search-time look at the input while the engine thinks about its move:
// "?" ends the search with the best move found, "new", "force", "result"
// and "quit" end it without a move; other lines wait. Only lines that
// arrive while it thinks count: the later lines of a script do not.
void WatchInputDuringGameSearch();

// The depth limit of the engine's next searches ("sd", "new").
void SetDepthLimit(int depth);

// The analysis search of the current position; any line but "." ends it
// (in a script, the next line), and so does the end of the input.
void RunAnalysis();

// Runs until end of input or until the engine's turn ends the game.
void CommandLoop();

// Reads one input line and carries it out (exposed for tests); false at
// end of input.
bool HandleInputLine();

// Puts the globals of this file (input buffers, loop flags, the input
// stream) back to their values at process start.
void ResetCommandLoopState();

}  // namespace quintar
