// What the protocol's "memory N" allows the transposition table: the
// largest table that fits beside the engine's own memory.
#pragma once

#include "board/types.h"

namespace quintar {

constexpr i64 kMegabyte = i64{1} << 20;
// The table sizes "memory" chooses from, in bits (2^bits entries): from the
// smallest the table's verification bits allow to the largest its 32-bit
// slot arithmetic handles.
constexpr int kSmallestMemoryTtBits = 8;
constexpr int kLargestMemoryTtBits = 31;
// Room for what the engine adds to its measured memory after the command:
// the set-up of a game and a search's move lists, lines and stack (about
// 0.7 MB measured; deep searches add more).
constexpr i64 kSearchReserveBytes = 2 * kMegabyte;

// The table bits for a limit of `limitBytes` in all when the engine itself
// takes `engineBytes`: the largest table with engineBytes + its size within
// the limit, or the smallest table when none fits.
int TtBitsForMemory(i64 limitBytes, i64 engineBytes);

// The process's resident memory without the pages of the transposition
// table that are resident: what the engine itself takes. 0 when the system
// does not say.
i64 EngineResidentBytes();

}  // namespace quintar
