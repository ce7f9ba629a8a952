// The limits of UCI's "go" command, read from its line.
#pragma once

#include "board/types.h"

namespace quintar {

// Every figure is -1 when the command does not give it; times are in
// milliseconds, the clocks and increments indexed by Color (kWhite, kBlack).
struct GoLimits {
  i64 clockMs[2] = {-1, -1};      // wtime, btime
  i64 incrementMs[2] = {-1, -1};  // winc, binc
  i64 movesToGo = -1;
  i64 moveTimeMs = -1;  // movetime
  i64 depth = -1;
  i64 nodes = -1;
  i64 mate = -1;  // mate in at most this many moves
  bool infinite = false;
  bool ponder = false;
};

// The words of the line after "go": the limits it gives, each with its
// number. Returns the number of words that were no limit or lacked their
// number, and the first of them in `unknown` (room for kUnknownWordSize
// characters with the NUL), which the command ignores. Numbers beyond the
// 64-bit range stop at its ends.
constexpr int kUnknownWordSize = 32;
int ParseGoLimits(const char* line, GoLimits* limits, char* unknown);

}  // namespace quintar
