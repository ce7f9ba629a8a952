// The protocol command loop and the state its commands change.
#pragma once

#include <cstdio>

#include "board/types.h"
#include "search/settings.h"

namespace quintar {

constexpr int kLineSize = 256;  // at most 255 characters per read

extern char inputLine[kLineSize];
extern char commandWord[kLineSize];

// The loop's own flags; the ones the searches read (postThinking,
// icsMode, analyzeMode, positionEdited, moveNowRequest) are in
// search/settings.h.
extern int xboardMode, moveCount;
extern int gameInitialised, blackToMoveHint, bookthinkerMode;
extern int depthLimit;

// Stream the commands are read from: standard input, or a memory stream
// in tests.
extern std::FILE* inputStream;

// Reads one line of at most 255 characters; false at end of input.
bool ReadInputLine(char* buffer);

// Runs until end of input or until the engine's turn ends the game.
void CommandLoop();

// Reads one input line and carries it out (exposed for tests); false at
// end of input.
bool HandleInputLine();

// Puts the globals of this file (input buffers, loop flags, the input
// stream) back to their values at process start.
void ResetCommandLoopState();

}  // namespace quintar
