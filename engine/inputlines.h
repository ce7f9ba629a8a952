// The command input: whole lines, in order, and a look at the lines that
// have arrived while the engine thinks without losing any of them.
#pragma once

#include <cstdio>

namespace quintar {

constexpr int kLineSize = 256;  // at most 255 characters per line

// Stream the commands are read from: standard input, or a memory stream
// in tests.
extern std::FILE* inputStream;

// Takes the next line (at most 255 characters, with its newline when it
// fits; the tail of a longer line is dropped), waiting for it if need be;
// false at end of input.
bool ReadInputLine(char* buffer);

// Reads what can be read without waiting and returns the number of whole
// lines now waiting. A file or memory stream has all its lines waiting.
int WaitingLineCount();

// The waiting line at `index` (0 is the next one ReadInputLine returns).
const char* WaitingLine(int index);

// True when lines arrive over time (a pipe, a terminal, a socket); false
// for a script (a regular file, or a memory stream in tests), whose lines
// are all there from the start and follow one another in order.
bool InputIsLive();

// True once the input has ended (its last lines may still be waiting).
bool InputEnded();

// Forgets every waiting line and byte (for tests that switch streams).
void ResetInput();

}  // namespace quintar
