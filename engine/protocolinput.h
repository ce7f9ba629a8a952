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

// A 64-bit result brought into the int range.
int SaturateToInt(i64 value);

}  // namespace quintar
