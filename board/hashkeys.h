// Zobrist keys: the key tables, the 48-bit generator that fills them, the
// duplicate self-test and the lookup by piece type.
#pragma once

#include "board/types.h"

namespace quintar {

extern HashKey pawnHashTable[2][kSquareSlots];
extern HashKey knightHashTable[2][kSquareSlots];
extern HashKey bishopHashTable[2][kSquareSlots];
extern HashKey rookHashTable[2][kSquareSlots];
extern HashKey queenHashTable[2][kSquareSlots];
extern HashKey kingHashTable[2][kSquareSlots];
extern HashKey enPassantHashTable[9];
extern HashKey castlingHashTable[2][2];
extern HashKey movedHash;

// When not negative, FillHashKeys seeds with this value instead of the
// clock, so tests and the benchmark draw the same keys every run.
constexpr i64 kNoKeySeed = -1;
extern i64 keySeedOverride;

// Sets keySeedOverride (kNoKeySeed for the clock).
void SetKeySeed(i64 seed);

// Zero keys, no seed override and the generator's start state, as at
// process start.
void ResetHashKeyState();

// The drand48 generator: X' = (0x5DEECE66D * X + 0xB) mod 2^48.
void SeedRandom48(u32 seed);
double NextRandom48();

// Seeds the generator (clock seconds, or keySeedOverride) and draws every key
// in the fixed order.
void FillHashKeys();

// Prints one "ERROR: ... not unique" line for every key that is not unique.
void CheckHashKeys();

// The key table of the piece's type for that colour. For a code without a
// type bit it prints the error line and returns a table of zero keys.
const HashKey* GetHashTable(Piece piece, Color color);

}  // namespace quintar
