// The protocol command loop and the state its commands change.
#pragma once

#include <cstdio>

#include "board/types.h"

namespace quintar {

constexpr int kLineSize = 256;  // at most 255 characters per read

extern char inputLine[kLineSize];
extern char commandWord[kLineSize];

extern int analyzeMode, xboardMode, icsMode, postThinking, moveCount;
extern int gameInitialised, positionEdited, blackToMoveHint, bookthinkerMode;
extern int depthLimit;
extern int moveNowRequest;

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
