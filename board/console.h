// The one place all of the engine's output goes through: complete writes,
// printf-style, to standard output. The tools switch it off around the
// set-ups and searches whose lines they do not show.
//
// A protocol whose peer reads only its own line forms (UCI) has the
// engine's remarks wrapped: with a remark prefix set, every line written
// through Print goes out as one line behind the prefix ("info string ..."),
// blank lines are dropped, and the protocol's own lines go through
// PrintProtocol as they are.
#pragma once

namespace quintar {

// Writes like printf to standard output while output is on; returns the
// number of characters written (0 while it is off). With a remark prefix
// set, the text is cut into lines and each line that is not blank is
// written behind the prefix once its newline has come.
int Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes like printf, as it is, while output is on, even with a remark
// prefix set (a remark still waiting for its newline goes out first).
int PrintProtocol(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The prefix of remark lines (copied; at most 31 characters), or null for
// none: Print then writes exactly what it is given, as at process start.
void SetRemarkPrefix(const char* prefix);

// Output is on at process start.
void SetOutputEnabled(bool on);
bool OutputEnabled();

// Output on and no remark prefix, as at process start.
void ResetConsoleState();

}  // namespace quintar
