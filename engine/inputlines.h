// The command input: whole lines, in order, and a look at the lines that
// have arrived while the engine thinks without losing any of them.
#pragma once

#include <cstdio>

namespace quintar {

constexpr int kLineSize = 256;  // at most 255 characters per line
// In long-line mode (UCI, whose "position" line carries the whole game)
// lines of up to kLongLineSize - 1 characters are kept whole.
constexpr int kLongLineSize = 16384;
void SetLongLines(bool on);

// Lines kept while the engine thinks: up to this many, and this many
// bytes of their text (some 65,000 short commands such as "ping N").
// Beyond these, a line is kept only when it ends the search, in a reserve
// of kReservedLines more; any other line is refused with an error line.
// No line after one that ends the search is read until lines are taken,
// so the rest stays in the input, in order.
constexpr int kMaxWaitingLines = 65536;
constexpr int kMaxWaitingText = 1 << 20;
constexpr int kReservedLines = 64;

// Stream the commands are read from: standard input, or a memory stream
// in tests.
extern std::FILE* inputStream;

// Takes the next line (at most 255 characters, with its newline when it
// fits; the tail of a longer line is dropped), waiting for it if need be;
// false at end of input. Empty lines are skipped: they ask for nothing.
// In long-line mode `buffer` must hold kLongLineSize characters.
bool ReadInputLine(char* buffer);

// The next line, waited for if need be but not taken (ReadInputLine still
// returns it), or null at end of input.
const char* PeekInputLine();

// A test of one line for the watch of a running search.
using LineTest = bool (*)(const char* line);

// Reads, without waiting, what has arrived and cuts it into waiting lines
// for the watch of a running search: a line `endsSearch` accepts is kept
// even beyond the limits, and nothing after it is read; a line
// `asksNothing` accepts (may be null) is forgotten. Call it only once the
// watch has looked at every waiting line and found none that ends the
// search: until then it reads nothing.
void ReadArrivedLines(LineTest endsSearch, LineTest asksNothing);

// The next waiting line not handed out since a line was last taken, or
// null: each search's watch sees every waiting line once this way.
const char* NextUnexaminedLine();

// Empties the line NextUnexaminedLine handed out last, for a watch that has
// answered it already: it is still taken in its turn, as an empty line.
void EmptyLastExaminedLine();

// The number of lines waiting (read and not yet taken), and the one at
// `index` (0 is the next one ReadInputLine returns).
int WaitingLineCount();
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
