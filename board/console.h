// The one place all of the engine's output goes through: complete writes,
// printf-style, to standard output. The tools switch it off around the
// set-ups and searches whose lines they do not show.
#pragma once

namespace quintar {

// Writes like printf to standard output while output is on; returns the
// number of characters written (0 while it is off).
int Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Output is on at process start.
void SetOutputEnabled(bool on);
bool OutputEnabled();

// Output on, as at process start.
void ResetConsoleState();

}  // namespace quintar
