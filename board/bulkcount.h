// Counting the legal moves of a position without writing them, for the
// last ply of a perft count.
#pragma once

namespace quintar {

// The number of legal moves of the side to move (not capped), which must
// not be in check, with the pins filled in (pinDirection complete): the
// count the full generator would write.
int CountMovesOutOfCheck();
// The same count without the processor's popcount instruction, as on the
// processors that lack it (CountMovesOutOfCheck chooses by processor).
int CountMovesOutOfCheckPortable();

}  // namespace quintar
