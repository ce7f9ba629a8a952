// What the protocol's input may hold: numbers read without overflow. (Lines
// with a NUL byte are refused where lines are read, engine/inputlines.)
#pragma once

#include <cstddef>

#include "board/types.h"

namespace quintar {

// Reads up to `count` numbers after the first word of `line`, each the way
// "%d" reads one (blanks, an optional sign, decimal digits), but a number
// beyond the int range stops at the end of the range instead of being
// undefined. Returns how many were read: reading stops at the first text
// that is not a number, and values[] after it are not written.
int ReadCommandNumbers(const char* line, int* values, int count);

// The next word of a line after `text` (blanks, tabs and line ends skip),
// with at most size - 1 of its characters kept in `word` ("" when the line
// has no more words); returns where the word ends.
const char* NextLineWord(const char* text, char* word, std::size_t size);

// A 64-bit result brought into the int range.
int SaturateToInt(i64 value);

// A duration as the time commands write it, in milliseconds rounded to the
// nearest: a decimal number of `unitMs` units with an optional sign and
// fraction ("5", "0.3", "1.5") and, where `withSeconds` is set, seconds
// after a colon ("2:00", "0:30", "1:30.5" with minutes as the unit). The
// number must end at a blank or at the end of the text; values beyond any
// clock saturate. False, with *text unchanged, when there is none.
bool ReadDuration(const char** text, i64 unitMs, bool withSeconds, i64* milliseconds);

// "st TIME": the time per move in seconds, with a fraction ("st 0.3" is
// 300 ms); a negative time counts as 0. False without a time.
bool ParseMoveTime(const char* line, i64* milliseconds);

// "level MPS BASE INC": moves per control, the base in minutes or
// minutes:seconds ("level 40 0:30 0", "level 0 2:00 1"), the increment in
// seconds with a fraction ("level 0 5 0.5"); negative times count as 0.
// Returns how many of the three were read, in order: the fields after the
// last one read keep the values they had.
struct LevelControl {
  int moves;
  i64 baseMs;
  i64 incrementMs;
};
int ParseLevel(const char* line, LevelControl* level);

}  // namespace quintar
