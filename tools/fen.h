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
// (the position is then undefined) when the text cannot be read, with the
// reason in *problem when it is given. The move counters of the FEN are
// ignored.
bool SetupFromFen(const std::string& fen, std::string* problem = nullptr);

// Sets the FEN up as SetupFromFen does and accepts it only when a game can
// reach it: one king a side, no pawn on the first or last rank, castling
// rights only with the king and rook at home, an en-passant square only on
// the third or sixth rank behind a pawn that has just made its double
// step, and the side not to move not in check. False with the reason in
// *problem otherwise. The perft tool and the benchmark read their FENs so.
bool SetupGameFen(const std::string& fen, std::string* problem);

// The position as a FEN (pieces, side, castling, en-passant square).
std::string PositionToFen();

}  // namespace quintar
