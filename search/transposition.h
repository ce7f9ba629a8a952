// The transposition table: 20-byte entries in one or two levels, five
// replacement policies, probe/store counters and fill statistics.
#pragma once

#include "board/types.h"

namespace quintar {

struct TtEntry {
  u32 checkAndInfo;  // flag (bits 0-1), depth (2-6), key bits above nrTtBits
  u32 keyHigh;
  u32 moveAndScore;  // from(26-31) to(20-25) promo(18-19) kind(15-17) score+16000
  u32 subtreeNodes;
  u8 searchStamp;
};
static_assert(sizeof(TtEntry) == 20, "a table entry is 20 bytes");

// The bit fields of checkAndInfo and moveAndScore: shift and mask of each.
constexpr u32 kFlagMask = 3;
constexpr int kDepthShift = 2;
constexpr u32 kDepthMask = 31;
constexpr int kFromShift = 26;
constexpr int kToShift = 20;
constexpr u32 kSquareIndexMask = 63;
constexpr int kPromotionShift = 18;
constexpr u32 kPromotionIndexMask = 3;
constexpr int kKindShift = 15;
constexpr u32 kKindIndexMask = 7;
constexpr u32 kScoreMask = 0x7FFF;

// The table sizes offered by name (megabytes, by the command line's
// "-hash-N" options and the configuration file's use_hashsize) and the
// table bits each selects.
struct HashSize {
  int megabytes;
  int bits;
};
constexpr HashSize kHashSizes[] = {{3, 16},  {6, 17},  {12, 18}, {22, 20},
                                   {32, 19}, {82, 22}, {164, 23}};

constexpr u8 kKeepNew = 0;
constexpr u8 kKeepOld = 1;
constexpr u8 kKeepDeep = 2;
constexpr u8 kKeepBig1 = 3;
constexpr u8 kKeepBigAll = 4;

constexpr int kDefaultTtBits = 19;
constexpr int kMinNrTtBits = 7;

// Settings chosen by InitTranspositionTable.
extern u8 transpo, ref, nrTtBits, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
extern u8 Keepmethod;
extern u16 ageLimit;
// Policy flags set by the configuration file (Use_New ... Use_Old).
extern int useNewFlag, useBig1Flag, useBigAllFlag, useDeepFlag, useOldFlag;
// Size in bits of the next allocation; 0 means the default of 19.
extern int requestedTtBits;

// The block of 2^(nrTtBits + 1) entries of sizeof(TtEntry) bytes, of which
// the slots take the first 16 bytes per entry and the stamps one byte.
// The two slots of an index lie side by side in a 32-byte bucket, two
// buckets to a cache line, so that a probe waits for one line of memory
// (20-byte slots side by side put every other pair across two lines). The
// stamps, written with the slot but never read in the search, follow all
// the buckets. transpositionTable is the start of the block.
extern TtEntry* transpositionTable;
extern u32 ttReads, ttHits, ttWrites, ttCollisions;

// A slot as the table holds it: the words of a TtEntry without its stamp.
struct TtSlotWords {
  u32 checkAndInfo;
  u32 keyHigh;
  u32 moveAndScore;
  u32 subtreeNodes;
};
constexpr int kTtBucketBytes = 32;
struct alignas(kTtBucketBytes) TtBucket {
  TtSlotWords slot[2];  // slot A (level 0), slot B (level 1)
};
static_assert(sizeof(TtBucket) == kTtBucketBytes, "two buckets fill a 64-byte cache line");
// The buckets (2^nrTtBits of them, at the start of the block) and the
// stamps (stamp of slot `level` of index i at 2i + level, after them).
extern TtBucket* ttBuckets;
extern u8* ttStamps;

// Slot A (level 0) or B (level 1) of a first-level index, as a whole entry.
inline TtEntry TtSlot(u32 index, int level) {
  const TtSlotWords& words = ttBuckets[index].slot[level];
  return TtEntry{words.checkAndInfo, words.keyHigh, words.moveAndScore, words.subtreeNodes,
                 ttStamps[2 * index + level]};
}

// Starts loading the bucket of a key, for a probe that follows shortly
// (nothing while no table is allocated): one cache line.
inline void TtPrefetch(const HashKey& key) {
  if (ttBuckets == nullptr) return;
  __builtin_prefetch(ttBuckets + (key.low & ((u32{1} << nrTtBits) - 1)));
}

struct TtResult {
  i8 depth;
  u8 flag;
  Move move;
  i16 score;
  u32 subtree;
};

// Releases the table and puts every setting, policy flag and counter back
// to its value at process start.
void ResetTranspositionState();

// The table size in bits of the next allocation (0 for the default).
void SetRequestedTtBits(int bits);
// Sets the configuration flag of a replacement policy (kKeepNew ...
// kKeepBigAll) that the next InitTranspositionTable chooses from.
void SetPolicyFlag(u8 keepMethod, int value);

// One level (0) or two (1) over the table InitTranspositionTable chose;
// for studies of the layout.
void SetTwoLevelTable(u8 twoLevels);

// Zero probe and store counters (at every root search).
void ResetTableCounters();

void InitTranspositionTable();
void AllocateTranspositionTable();
// Looks the current position up; fills *result on a hit.
bool TtProbe(TtResult* result);
void TtStore(int depth, u8 flag, const Move& move, i16 score, u32 subtree);

// A stored move fits the board: its piece belongs to the side to move and
// its destination agrees with what it claims to capture (a move of another
// position that shares the key does not).
bool StoredMoveFits(const Move& move);

u32 TtFilledCount();
double TtFillPercentage();
u32 TtExpectedCollisions(u32 count);

}  // namespace quintar
