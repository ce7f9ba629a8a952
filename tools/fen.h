// Setting a position up from FEN text with the engine's own set-up
// operations (used by the perft tool, the benchmark and the tests).
#pragma once

#include <string>

namespace quintar {

// Runs the board part of a new game's initialisation (keys, reset,
// geometry, letters, material values, counters, code tables) without the
// configuration file or the transposition table, leaving an empty board.
void PrepareEmptyBoard();

// Sets the position of the FEN up on a fresh empty board. Returns false
// (the position is then undefined) when the text cannot be read. The move
// counters of the FEN are ignored.
bool SetupFromFen(const std::string& fen);

// The position as a FEN (pieces, side, castling, en-passant square).
std::string PositionToFen();

}  // namespace quintar
