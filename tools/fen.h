// Setting a position up from FEN text with the engine's own set-up
// operations (used by the perft tool, the benchmark and the tests). The
// reading and writing of FEN itself is board/fen.h, the engine's one FEN
// reader; this adds the set-up of an empty board around it.
#pragma once

#include <string>

#include "board/fen.h"

namespace quintar {

// Runs the board part of a new game's initialisation (keys, reset,
// geometry, letters, material values, counters, code tables) without the
// configuration file or the transposition table, leaving an empty board.
void PrepareEmptyBoard();

// Sets the position of the FEN (ReadFen: two to six fields, clocks
// included) up on a fresh empty board, with one scaling pass of the
// piece-square sources per piece as a game's set-up makes. Returns false,
// with the board left as it was, when the text cannot be read, with the
// reason in *problem when it is given.
bool SetupFromFen(const std::string& fen, std::string* problem = nullptr);

// Sets the FEN up as SetupFromFen does and accepts it only when a game can
// reach it (UnreachableReason); false with the reason in *problem, and the
// board left as it was, otherwise. The perft tool and the benchmark read
// their FENs so.
bool SetupGameFen(const std::string& fen, std::string* problem);

// PositionToFen (board/fen.h): the position as a FEN of four fields.

}  // namespace quintar
