#include "board/hashkeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "board/console.h"

namespace quintar {

HashKey pawnHashTable[2][kSquareSlots];
HashKey knightHashTable[2][kSquareSlots];
HashKey bishopHashTable[2][kSquareSlots];
HashKey rookHashTable[2][kSquareSlots];
HashKey queenHashTable[2][kSquareSlots];
HashKey kingHashTable[2][kSquareSlots];
HashKey enPassantHashTable[9];
HashKey castlingHashTable[2][2];
HashKey movedHash;

i64 keySeedOverride = kNoKeySeed;

namespace {

// The low 16 bits of the generator state after every seeding.
constexpr u64 kRandom48Low = 0x330E;
u64 random48State = kRandom48Low;
constexpr u64 kMask48 = (u64{1} << 48) - 1;

const HashKey kZeroKeys[kSquareSlots] = {};

// One key half: a generator value scaled to 32 bits, never 0.
u32 DrawHalf() {
  u32 value = 0;
  while (value == 0) value = static_cast<u32>(NextRandom48() * 4294967295.0);
  return value;
}

void DrawKey(HashKey* key) {
  key->low = DrawHalf();
  key->high = DrawHalf();
}

// The twelve piece tables of one square in draw (and check) order.
HashKey* PieceKeys(int i, int square) {
  HashKey(*tables[6])[kSquareSlots] = {pawnHashTable, knightHashTable, bishopHashTable,
                                       rookHashTable, queenHashTable,  kingHashTable};
  const Color color = (i & 1) ? kBlack : kWhite;
  return &tables[i / 2][color][square];
}

constexpr const char* kPieceTableNames[12] = {
    "pawnHashTable[ White ]",   "pawnHashTable[ Black ]",   "knightHashTable[ White ]",
    "knightHashTable[ Black ]", "bishopHashTable[ White ]", "bishopHashTable[ Black ]",
    "rookHashTable[ White ]",   "rookHashTable[ Black ]",   "queenHashTable[ White ]",
    "queenHashTable[ Black ]",  "kingHashTable[ White ]",   "kingHashTable[ Black ]"};

// Every key of the set that the self-test compares against.
int CollectKeys(HashKey* all) {
  int n = 0;
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      for (int i = 0; i < 12; ++i) all[n++] = *PieceKeys(i, MakeSquare(file, rank));
    }
  }
  for (int file = 1; file <= 8; ++file) all[n++] = enPassantHashTable[file];
  all[n++] = movedHash;
  for (int i = 0; i < 2; ++i) {
    all[n++] = castlingHashTable[kWhite][i];
    all[n++] = castlingHashTable[kBlack][i];
  }
  return n;
}

bool KeyBefore(const HashKey& a, const HashKey& b) {
  return a.low != b.low ? a.low < b.low : a.high < b.high;
}

// `all` is sorted by KeyBefore: the key is unique when it is not zero and
// exactly one entry equals it.
bool IsUnique(const HashKey& key, const HashKey* all, int n) {
  if (key.low == 0 && key.high == 0) return false;
  const auto range = std::equal_range(all, all + n, key, KeyBefore);
  return range.second - range.first == 1;
}

}  // namespace

void SetKeySeed(i64 seed) { keySeedOverride = seed; }

void ResetHashKeyState() {
  std::memset(pawnHashTable, 0, sizeof pawnHashTable);
  std::memset(knightHashTable, 0, sizeof knightHashTable);
  std::memset(bishopHashTable, 0, sizeof bishopHashTable);
  std::memset(rookHashTable, 0, sizeof rookHashTable);
  std::memset(queenHashTable, 0, sizeof queenHashTable);
  std::memset(kingHashTable, 0, sizeof kingHashTable);
  std::memset(enPassantHashTable, 0, sizeof enPassantHashTable);
  std::memset(castlingHashTable, 0, sizeof castlingHashTable);
  movedHash = HashKey{0, 0};
  keySeedOverride = kNoKeySeed;
  random48State = kRandom48Low;
}

void SeedRandom48(u32 seed) { random48State = (u64{seed} << 16) | kRandom48Low; }

double NextRandom48() {
  random48State = (0x5DEECE66DULL * random48State + 0xB) & kMask48;
  return static_cast<double>(random48State) / static_cast<double>(u64{1} << 48);
}

// Seeds the generator and draws every key: per file and rank the twelve
// piece keys and the file's en-passant key, per file the moved key and the
// four castling keys (the last draws of the repeated keys stay).
void FillHashKeys() {
  const u32 seed = keySeedOverride >= 0 ? static_cast<u32>(keySeedOverride)
                                        : static_cast<u32>(std::time(nullptr));
  SeedRandom48(seed);
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const int s = MakeSquare(file, rank);
      for (int i = 0; i < 12; ++i) DrawKey(PieceKeys(i, s));
      DrawKey(&enPassantHashTable[file]);
    }
    DrawKey(&movedHash);
    DrawKey(&castlingHashTable[kWhite][0]);
    DrawKey(&castlingHashTable[kWhite][1]);
    DrawKey(&castlingHashTable[kBlack][0]);
    DrawKey(&castlingHashTable[kBlack][1]);
  }
}

// Reports, in draw order, every key that is zero or equal to another key.
void CheckHashKeys() {
  static HashKey all[800];
  const int n = CollectKeys(all);
  std::sort(all, all + n, KeyBefore);
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      for (int i = 0; i < 12; ++i) {
        if (!IsUnique(*PieceKeys(i, MakeSquare(file, rank)), all, n)) {
          Print("ERROR: %s[ %c%d ] not unique\n", kPieceTableNames[i], 'a' + file - 1, rank);
        }
      }
    }
    if (!IsUnique(enPassantHashTable[file], all, n)) {
      Print("ERROR: enPassantHashTable[ %c ] not unique\n", 'A' + file - 1);
    }
  }
  if (!IsUnique(movedHash, all, n)) Print("ERROR: movedHash not unique\n");
  for (int i = 0; i < 2; ++i) {
    if (!IsUnique(castlingHashTable[kWhite][i], all, n)) {
      Print("ERROR: castlingHashTable[ White ][ %d ] not unique\n", i);
    }
    if (!IsUnique(castlingHashTable[kBlack][i], all, n)) {
      Print("ERROR: castlingHashTable[ Black ][ %d ] not unique\n", i);
    }
  }
}

const HashKey* GetHashTable(Piece piece, Color color) {
  if (piece & kPawn) return pawnHashTable[color];
  if (piece & kKnight) return knightHashTable[color];
  if (piece & kBishop) return bishopHashTable[color];
  if (piece & kRook) return rookHashTable[color];
  if (piece & kQueen) return queenHashTable[color];
  if (piece & kKing) return kingHashTable[color];
  Print("ERROR: wrong piece %d in GetHashTable\n", piece);
  return kZeroKeys;
}

}  // namespace quintar
