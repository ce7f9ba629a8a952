#include "search/transposition.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "board/console.h"
#include "board/geometry.h"
#include "board/position.h"
#include "search/movelists.h"
#include "search/rootsearch.h"

namespace quintar {

u8 transpo = 0, ref = 0, nrTtBits = 0, twoLevelTable = 0, ttValue = 0, ttMove = 0, timeStamp = 0,
   useFlag = 0;
u8 Keepmethod = kKeepNew;
u16 ageLimit = 0;
int useNewFlag = 0, useBig1Flag = 1, useBigAllFlag = 0, useDeepFlag = 0, useOldFlag = 0;
int requestedTtBits = 0;

TtEntry* transpositionTable = nullptr;
TtBucket* ttBuckets = nullptr;
u8* ttStamps = nullptr;
u32 ttReads = 0, ttHits = 0, ttWrites = 0, ttCollisions = 0;

namespace {

// The mapping that holds the table, released whole.
void* tableMapping = nullptr;
std::size_t tableMappingBytes = 0;

void ReleaseTable() {
  if (tableMapping != nullptr) munmap(tableMapping, tableMappingBytes);
  tableMapping = nullptr;
  tableMappingBytes = 0;
  transpositionTable = nullptr;
  ttBuckets = nullptr;
  ttStamps = nullptr;
}

}  // namespace

void ResetTranspositionState() {
  transpo = ref = nrTtBits = twoLevelTable = ttValue = ttMove = timeStamp = useFlag = 0;
  Keepmethod = kKeepNew;
  ageLimit = 0;
  useNewFlag = 0;
  useBig1Flag = 1;
  useBigAllFlag = 0;
  useDeepFlag = 0;
  useOldFlag = 0;
  requestedTtBits = 0;
  ReleaseTable();
  ResetTableCounters();
}

void SetRequestedTtBits(int bits) { requestedTtBits = bits; }

void SetTwoLevelTable(u8 twoLevels) { twoLevelTable = twoLevels; }

void SetPolicyFlag(u8 keepMethod, int value) {
  switch (keepMethod) {
    case kKeepNew: useNewFlag = value; break;
    case kKeepOld: useOldFlag = value; break;
    case kKeepDeep: useDeepFlag = value; break;
    case kKeepBig1: useBig1Flag = value; break;
    case kKeepBigAll: useBigAllFlag = value; break;
    default: break;
  }
}

void ResetTableCounters() { ttReads = ttHits = ttWrites = ttCollisions = 0; }

namespace {

constexpr u16 kAgeLimit = 720;
// The largest size the 32-bit slot arithmetic handles; the options and
// configuration keys ask for at most 23 bits.
constexpr int kMaxTtBits = 31;

constexpr const char* kKeepNames[] = {"New", "Old", "Deep", "Big1", "BigAll"};

const char* TrueFalse(u8 flag) { return flag ? "true" : "false"; }

u32 FirstLevelSize() { return u32{1} << nrTtBits; }

u32 StoredDepth(const TtSlotWords& entry) {
  return (entry.checkAndInfo >> kDepthShift) & kDepthMask;
}

// The most a table may take: half the machine's memory. The system grants
// far larger mappings than it can fill (their pages are only taken as the
// search writes them), and such a table would fill the memory the rest of
// the machine needs; 0 bits left unsaid by the system set no bound.
std::size_t TableRoomBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return SIZE_MAX;
  return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

// A zeroed block of `bytes` straight from the system, in a mapping of its
// own: released at the next allocation, it goes back to the system whole,
// so no game leaves behind a hole that the next table does not fit into
// (from the heap, every "new" on a small table kept the old block's pages).
// The block starts on a cache line, and a table of several megabytes on
// the boundary of a huge page, which the kernel is asked to use: a probe
// then rarely misses the address-translation cache. Pages are only made
// resident as the search touches them. Null when the system refuses.
TtEntry* MapTable(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{1} << 21;
  const std::size_t alignment = bytes >= 2 * kHugePage ? kHugePage : 0;
  const std::size_t mapped = bytes + alignment;
  void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  tableMapping = base;
  tableMappingBytes = mapped;
  if (alignment == 0) return static_cast<TtEntry*>(base);
  const std::uintptr_t start =
      (reinterpret_cast<std::uintptr_t>(base) + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
  void* block = reinterpret_cast<void*>(start);
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<TtEntry*>(block);
}

}  // namespace

// Chooses the settings and the replacement policy, prints them, and replaces
// the table by a fresh cleared block of 2^R entries (R the requested bits,
// 19 by default). A table too small for the verification bits ends the
// process after the printout.
void InitTranspositionTable() {
  const int bits = requestedTtBits != 0 ? requestedTtBits : kDefaultTtBits;
  transpo = 1;
  ref = 1;
  twoLevelTable = 1;
  ttValue = 1;
  ttMove = 1;
  timeStamp = 1;
  useFlag = 1;
  ageLimit = kAgeLimit;
  if (useNewFlag) {
    Keepmethod = kKeepNew;
  } else if (useBig1Flag) {
    Keepmethod = kKeepBig1;
  } else if (useBigAllFlag) {
    Keepmethod = kKeepBigAll;
  } else if (useDeepFlag) {
    Keepmethod = kKeepDeep;
  } else if (useOldFlag) {
    Keepmethod = kKeepOld;
  }

  Print("Choosing default transpo %d\n", transpo);
  Print("Choosing default ref %d\n", ref);
  Print("Choosing default nrTtBits %d\n", bits);
  Print("Choosing default twoLevelTable %d\n", twoLevelTable);
  Print("Choosing default ttValue %d\n", ttValue);
  Print("Choosing default ttMove %d\n", ttMove);
  Print("Choosing default timeStamp %d\n", timeStamp);
  Print("Choosing default useFlag %d\n", useFlag);

  Print("\nSettings\n");
  Print("--------\n");
  Print("Refutation table   : %s\n", TrueFalse(ref));
  Print("Transposition table: %s\n", TrueFalse(transpo));
  if (transpo == 1) {
    Print("\nClearing entries with age %d ply\n", ageLimit + 1);
    Print("Keepmethod   : %s\n", kKeepNames[Keepmethod]);
    Print("TwoLevelTable: %s\n", TrueFalse(twoLevelTable));
    Print("UseTtValue   : %s\n", TrueFalse(ttValue));
    Print("UseTtMove    : %s\n", TrueFalse(ttMove));
    Print("useFlag      : %s\n", TrueFalse(useFlag));
    Print("timeStamp    : %s\n", TrueFalse(timeStamp));
  }

  if (bits < 1 || bits > kMaxTtBits) AllocationFailure();
  const unsigned long entries = 1UL << bits;
  Print("Initializing transposition table (%lu entries * %d)", entries,
        static_cast<int>(sizeof(TtEntry)));
  Print(" --> %lu bytes", entries * static_cast<unsigned long>(sizeof(TtEntry)));
  std::fflush(stdout);
  nrTtBits = static_cast<u8>(bits);
  AllocateTranspositionTable();
  Print("\n");
  if (nrTtBits != bits) {
    // The size asked for cannot be had: the game goes on with the largest
    // table there is room for.
    Print("ERROR: malloc van ptr mislukt\n");
    Print(
        "[quintar] transposition table reduced to %lu entries (%lu bytes), the largest there "
        "is room for\n",
        1UL << nrTtBits, (1UL << nrTtBits) * static_cast<unsigned long>(sizeof(TtEntry)));
  }

  nrTtBits = static_cast<u8>(nrTtBits - 1);
  if (nrTtBits < kMinNrTtBits) {
    Print("\nERROR: nrTtBits must be at least %d.\n", kMinNrTtBits);
    std::fflush(stdout);
    std::exit(0);
  }
}

// Releases the previous block and allocates 2^nrTtBits entries with every
// field cleared (nrTtBits still holds the full number of bits here). When
// the system refuses that size, the largest smaller table it grants is
// taken, down to the smallest the verification bits allow, and nrTtBits
// is lowered to its size; only when not even that can be had does the
// process end. The zeroed block comes from the system untouched, so a
// large table costs its page faults during the search, which keeps to its
// clock, and not before the first move (84 MB took up to half a second).
void AllocateTranspositionTable() {
  ReleaseTable();
  const int smallest = nrTtBits < kMinNrTtBits + 1 ? nrTtBits : kMinNrTtBits + 1;
  for (int bits = nrTtBits; bits >= smallest; --bits) {
    const std::size_t bytes = (std::size_t{1} << bits) * sizeof(TtEntry);
    if (bits > smallest && bytes > TableRoomBytes()) continue;
    TtEntry* block = MapTable(bytes);
    if (block != nullptr) {
      transpositionTable = block;
      nrTtBits = static_cast<u8>(bits);
      // 2^(bits - 1) buckets of 32 bytes and two stamp bytes per bucket
      // take 34 of the 40 bytes per index the entries' size reserves.
      ttBuckets = reinterpret_cast<TtBucket*>(block);
      ttStamps = reinterpret_cast<u8*>(ttBuckets + (std::size_t{1} << (bits - 1)));
      return;
    }
  }
  Print("\n");
  AllocationFailure();
}

bool StoredMoveFits(const Move& move) {
  const Piece mover = board[move.from];
  if (mover == kEmpty || mover == kBorder || (mover & kWhiteBit) != sideToMove) return false;
  const Piece target = board[move.to];
  if (move.captured == 0) return target == kEmpty;
  if (target == kEmpty) return (move.kind & kindEnPassant) != 0;
  return target != kBorder && (target & kWhiteBit) != sideToMove;
}

// Packs the result for the current position and places it by the
// replacement policy: the same position or an empty slot A always takes
// it; otherwise the policy chooses between slot A (demoting A to B in a
// two-level table), slot B and not storing at all.
void TtStore(int depth, u8 flag, const Move& move, i16 score, u32 subtree) {
  if (transpo == 0) return;
  ++ttWrites;
  const HashKey& key = hashHistory[ply];
  const u32 size = FirstLevelSize();
  const u32 index = key.low & (size - 1);
  const u32 depthBits = depth < 0 ? 0u : (depth > 31 ? 31u : static_cast<u32>(depth));

  TtSlotWords entry;
  entry.checkAndInfo = (key.low & ~(size - 1)) | depthBits << kDepthShift | (flag & kFlagMask);
  entry.keyHigh = key.high;
  entry.moveAndScore = static_cast<u32>(squareToIndex64[move.from]) << kFromShift |
                       static_cast<u32>(squareToIndex64[move.to]) << kToShift |
                       static_cast<u32>(promotionToIndex[move.promotion & 127]) << kPromotionShift |
                       static_cast<u32>(kindToIndex[move.kind & 63]) << kKindShift |
                       (static_cast<u32>(score + kTtScoreBias) & kScoreMask);
  entry.subtreeNodes = subtree;
  const u8 stamp = static_cast<u8>(startPly & 0xFF);
  TtBucket& bucket = ttBuckets[index];
  u8* stamps = ttStamps + 2 * index;

  TtSlotWords& first = bucket.slot[0];
  if ((first.checkAndInfo & kFlagMask) == 0 || TtHoldsPosition(first, key)) {
    first = entry;
    stamps[0] = stamp;
    return;
  }
  ++ttCollisions;
  const u32 newDepth = static_cast<u32>(depth < 0 ? 0 : depth);

  if (twoLevelTable == 1) {
    TtSlotWords& second = bucket.slot[1];
    bool takeFirst = false;
    switch (Keepmethod) {
      case kKeepDeep: takeFirst = !(StoredDepth(first) > newDepth); break;
      case kKeepBig1:
      case kKeepBigAll: takeFirst = !(subtree < first.subtreeNodes); break;
      default: takeFirst = false; break;  // New, Old: A keeps its first owner
    }
    if (takeFirst) {
      second = first;
      stamps[1] = stamps[0];
      first = entry;
      stamps[0] = stamp;
    } else {
      second = entry;
      stamps[1] = stamp;
    }
    return;
  }

  bool replace = false;
  if (useFlag == 1 && flag == kTtFlagExact && (first.checkAndInfo & kFlagMask) != kTtFlagExact) {
    replace = true;
  } else {
    switch (Keepmethod) {
      case kKeepNew: replace = true; break;
      case kKeepDeep: replace = !(newDepth < StoredDepth(first)); break;
      case kKeepBig1:
      case kKeepBigAll: replace = !(subtree < first.subtreeNodes); break;
      default: break;  // Old: the slot keeps what it holds
    }
  }
  if (replace) {
    first = entry;
    stamps[0] = stamp;
  }
}

// Entries in use among the slots the table has (both levels when two).
u32 TtFilledCount() {
  if (transpositionTable == nullptr) return 0;
  const int levels = twoLevelTable == 1 ? 2 : 1;
  u32 filled = 0;
  for (u32 i = 0; i < FirstLevelSize(); ++i) {
    for (int level = 0; level < levels; ++level) {
      if ((ttBuckets[i].slot[level].checkAndInfo & kFlagMask) != 0) ++filled;
    }
  }
  return filled;
}

double TtFillPercentage() {
  const u32 slots = twoLevelTable == 1 ? FirstLevelSize() * 2 : FirstLevelSize();
  return static_cast<double>(TtFilledCount()) * 100.0 / static_cast<double>(slots);
}

// Expected number of keys, out of `count` random ones, that land on a slot
// already taken: count - (1 - e^(-count/S)) * S.
u32 TtExpectedCollisions(u32 count) {
  const double slots =
      static_cast<double>(twoLevelTable == 1 ? FirstLevelSize() * 2 : FirstLevelSize());
  const double x = static_cast<double>(count);
  const double expected = x - (1.0 - std::exp(-x / slots)) * slots;
  return expected > 0.0 ? static_cast<u32>(expected) : 0;
}

}  // namespace quintar
