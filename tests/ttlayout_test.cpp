// The table's memory layout: the buckets and the stamps share the block that
// the set-up message announces, a bucket lies in one cache line, and no
// slot's words or stamp overlap another's.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/position.h"
#include "search/rootsearch.h"
#include "search/transposition.h"
#include "tests/board_helpers.h"
#include "tests/search_helpers.h"

namespace quintar {
namespace {

constexpr const char* kQuietFen = "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1";

void UseTable(int bits) {
  test::LoadSearchPosition(kQuietFen);
  requestedTtBits = bits;
  test::BeginCapture();
  InitTranspositionTable();
  test::EndCapture();
  Keepmethod = kKeepBig1;
  twoLevelTable = 1;
}

// A key whose index is `index` and whose verification bits are `tag`.
void UseKey(u32 index, u32 tag, u32 high) {
  hashHistory[ply] = HashKey{index | (tag << nrTtBits), high};
}

// Every index of a small table filled in both slots with data of its own
// (slot A by the larger subtree, B by the smaller one that follows), then
// every slot read back: a bucket or stamp that ran into a neighbour, or
// stamps laid over the buckets, shows as a wrong field.
TEST(TranspositionLayout, EverySlotKeepsItsOwnWordsAndStamp) {
  struct Case {
    int bits;
  };
  for (const Case c : {Case{8}, Case{9}, Case{12}}) {
    UseTable(c.bits);
    const u32 size = u32{1} << nrTtBits;
    for (u32 i = 0; i < size; ++i) {
      for (u32 level = 0; level < 2; ++level) {
        UseKey(i, level + 1, 0x1000 + 2 * i + level);
        startPly = static_cast<u16>(2 * i + level);
        const Move move{kE1, kD1, 0, 0, kindQuiet};
        TtStore(static_cast<int>((i + level) % 32), kTtFlagLower, move, static_cast<i16>(i % 1000),
                level == 0 ? 1000000 + i : i);
      }
    }
    for (u32 i = 0; i < size; ++i) {
      for (u32 level = 0; level < 2; ++level) {
        const TtEntry e = TtSlot(i, static_cast<int>(level));
        EXPECT_EQ(e.keyHigh, 0x1000 + 2 * i + level) << c.bits << " " << i << " " << level;
        EXPECT_EQ(e.checkAndInfo >> nrTtBits, level + 1) << c.bits << " " << i;
        EXPECT_EQ((e.checkAndInfo >> kDepthShift) & kDepthMask, (i + level) % 32) << i;
        EXPECT_EQ(e.subtreeNodes, level == 0 ? 1000000 + i : i) << c.bits << " " << i;
        EXPECT_EQ(e.moveAndScore & kScoreMask, (i % 1000) + kTtScoreBias) << i;
        EXPECT_EQ(e.searchStamp, static_cast<u8>(2 * i + level)) << c.bits << " " << i;
      }
    }
    EXPECT_EQ(TtFilledCount(), 2 * size) << c.bits;
  }
  startPly = 0;
}

// Buckets start on their own 32-byte boundary, so two fill a 64-byte line
// and none crosses into the next; the last stamp lies inside the block of
// 2^R entries of sizeof(TtEntry) bytes that the set-up message prints.
TEST(TranspositionLayout, BucketsAndStampsFitTheAnnouncedBlock) {
  for (const int bits : {8, 16, 19}) {
    UseTable(bits);
    const auto start = reinterpret_cast<std::uintptr_t>(transpositionTable);
    const std::uintptr_t blockBytes = (std::uintptr_t{1} << (nrTtBits + 1)) * sizeof(TtEntry);
    const u32 last = (u32{1} << nrTtBits) - 1;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ttBuckets), start) << bits;
    for (const u32 index : {u32{0}, u32{1}, last / 2, last}) {
      const auto bucket = reinterpret_cast<std::uintptr_t>(&ttBuckets[index]);
      EXPECT_EQ(bucket % 64 + sizeof(TtBucket) <= 64, true) << bits << " " << index;
    }
    const auto bucketsEnd = reinterpret_cast<std::uintptr_t>(&ttBuckets[last] + 1);
    const auto lastStamp = reinterpret_cast<std::uintptr_t>(&ttStamps[2 * last + 1]);
    EXPECT_LE(bucketsEnd, reinterpret_cast<std::uintptr_t>(ttStamps)) << bits;
    EXPECT_LT(lastStamp, start + blockBytes) << bits;
  }
}

}  // namespace
}  // namespace quintar
