// What the protocol's input may hold: numbers read without overflow, and
// lines with a NUL byte refused before any command sees them.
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

// A 64-bit result brought into the int range.
int SaturateToInt(i64 value);

// Fills a line buffer of `size` bytes before a read, so that
// LineHoldsNul can tell the read's own terminator from a NUL in the data.
void PrepareLineBuffer(char* buffer, std::size_t size);

// True when the line just read into a prepared buffer holds a NUL byte
// before its end: the text a command would see stops short of what the
// sender wrote.
bool LineHoldsNul(const char* buffer, std::size_t size);

}  // namespace quintar
