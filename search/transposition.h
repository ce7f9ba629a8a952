// The transposition table: 20-byte entries in one or two levels, five
// replacement policies, probe/store counters and fill statistics.
#pragma once

#include "board/geometry.h"
#include "board/position.h"
#include "board/types.h"
#include "search/rootsearch.h"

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
// The same from the low half of a key, which alone chooses the bucket.
//
// Both are always inlined: GCC 12 takes an inline function whose only
// effect is a prefetch behind a test for a side-effect-free one and drops
// its calls, prefetch and all.
[[gnu::always_inline]] inline void TtPrefetchIndexKey(u32 low) {
  if (ttBuckets == nullptr) return;
  __builtin_prefetch(ttBuckets + (low & ((u32{1} << nrTtBits) - 1)));
}

[[gnu::always_inline]] inline void TtPrefetch(const HashKey& key) { TtPrefetchIndexKey(key.low); }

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

// The verification bits above the index agree with the key's low half, and
// the high half is the same.
inline bool TtHoldsPosition(const TtSlotWords& entry, const HashKey& key) {
  return entry.keyHigh == key.high && (entry.checkAndInfo >> nrTtBits) == (key.low >> nrTtBits);
}

// The result of a slot: depth, flag, subtree, the move rebuilt for the side
// to move, and the score with a mate corrected by the distance.
[[gnu::always_inline]] inline void TtUnpackEntry(const TtSlotWords& entry, TtResult* result) {
  const u32 info = entry.checkAndInfo;
  const u32 packed = entry.moveAndScore;
  result->depth = static_cast<i8>((info >> kDepthShift) & kDepthMask);
  result->flag = static_cast<u8>(info & kFlagMask);
  result->subtree = entry.subtreeNodes;

  Move& move = result->move;
  move.from = index64ToSquare[(packed >> kFromShift) & kSquareIndexMask];
  move.to = index64ToSquare[(packed >> kToShift) & kSquareIndexMask];
  move.kind = indexToKind[(packed >> kKindShift) & kKindIndexMask];
  move.promotion =
      (move.kind & kindPromotion)
          ? static_cast<u8>(
                indexToPromotionType[(packed >> kPromotionShift) & kPromotionIndexMask] |
                sideToMove)
          : 0;
  if (move.kind & kindCapture) {
    move.captured =
        (move.kind & kindEnPassant) ? static_cast<u8>((!sideToMove) | kPawn) : board[move.to];
  } else {
    move.captured = 0;
  }

  // Mate scores are stored as seen from the node that stored them; read
  // deeper in the tree they are one ply farther away per ply.
  int score = static_cast<int>(packed & kScoreMask) - kTtScoreBias;
  const int distance = static_cast<int>(ply) - static_cast<int>(startPly);
  if (score >= -kHopelessScore) score -= distance;
  if (score <= kHopelessScore) score += distance;
  result->score = static_cast<i16>(score);
}

// Looks the current position up in slot A and, in a two-level table, in
// slot B; counts the slots read and the hits, and unpacks a hit with its
// move rebuilt for the side to move and mate scores corrected by distance.
// Inline, so that a caller which reads only the bound of a hit (the stand
// pat) drops the move's rebuilding, and no call is paid at every node.
[[gnu::always_inline]] inline bool TtProbe(TtResult* result) {
  if (transpo == 0) return false;
  const HashKey& key = hashHistory[ply];
  const u32 index = key.low & ((u32{1} << nrTtBits) - 1);
  const TtBucket& bucket = ttBuckets[index];
  const TtSlotWords& first = bucket.slot[0];
  if ((first.checkAndInfo & kFlagMask) == 0) {
    ++ttReads;
    return false;
  }
  const TtSlotWords* found = nullptr;
  if (TtHoldsPosition(first, key)) {
    ++ttReads;
    found = &first;
  } else if (twoLevelTable == 0) {
    ++ttReads;
    return false;
  } else {
    ttReads += 2;
    const TtSlotWords& second = bucket.slot[1];
    if ((second.checkAndInfo & kFlagMask) == 0 || !TtHoldsPosition(second, key)) return false;
    found = &second;
  }
  ++ttHits;
  TtUnpackEntry(*found, result);
  return true;
}
void TtStore(int depth, u8 flag, const Move& move, i16 score, u32 subtree);

// A stored move fits the board: its piece belongs to the side to move and
// its destination agrees with what it claims to capture (a move of another
// position that shares the key does not).
bool StoredMoveFits(const Move& move);

u32 TtFilledCount();
double TtFillPercentage();
u32 TtExpectedCollisions(u32 count);

}  // namespace quintar
