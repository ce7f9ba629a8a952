#include "search/ordering.h"

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/position.h"
#include "board/validate.h"

namespace quintar {

u16 historyTable[2][kSquareSlots][kSquareSlots];
u64 historyChanges[2];

namespace {

inline bool Worse(const Move& a, const Move& b) { return CompareMoves(a, b) < 0; }
inline bool Better(const Move& a, const Move& b) { return CompareMoves(a, b) > 0; }

}  // namespace

// The reply on the square where the last move landed first, then the larger
// promotion, the larger victim, the smaller mover and the larger history
// counter; 0 when no rule separates the two.
int CompareMoves(const Move& a, const Move& b) {
  const bool aLast = a.to == lastToSquare;
  const bool bLast = b.to == lastToSquare;
  if (aLast != bLast) return aLast ? 1 : -1;
  if (!aLast) {
    if (a.promotion != b.promotion) return a.promotion > b.promotion ? 1 : -1;
    if (a.captured != b.captured) return a.captured > b.captured ? 1 : -1;
  }
  const Piece moverA = board[a.from];
  const Piece moverB = board[b.from];
  if (moverA != moverB) return moverA < moverB ? 1 : -1;
  const u16 historyA = historyTable[sideToMove][a.from][a.to];
  const u16 historyB = historyTable[sideToMove][b.from][b.to];
  if (historyA != historyB) return historyA > historyB ? 1 : -1;
  return 0;
}

// Heap sort over a heap whose top is the worst move: index 0 is left out of
// the build and joins in the first pass of the drain, which moves the worst
// remaining move to the end each time, so the list ends best first.
void SortRootMoves(Move* list, int n) {
  for (int r = n / 2 - 1; r >= 1; --r) SiftRootMoves(list, r, n - 1);
  for (int i = n - 1; i >= 1; --i) {
    SiftRootMoves(list, 0, i);
    std::swap(list[0], list[i]);
  }
}

// Sifts list[r] down within list[0..last] so that the worse move rises;
// ties keep the left child and stop the sift.
void SiftRootMoves(Move* list, int r, int last) {
  const Move x = list[r];
  for (;;) {
    int c = 2 * r + 1;
    if (c > last) break;
    if (c < last && Worse(list[c + 1], list[c])) ++c;
    if (!Worse(list[c], x)) break;
    list[r] = list[c];
    r = c;
  }
  list[r] = x;
}

// The same sift with the better move rising, for the searches' heaps.
void SiftMoveHeap(Move* list, int r, int last) {
  const Move x = list[r];
  for (;;) {
    int c = 2 * r + 1;
    if (c > last) break;
    if (c < last && Better(list[c + 1], list[c])) ++c;
    if (!Better(list[c], x)) break;
    list[r] = list[c];
    r = c;
  }
  list[r] = x;
}

namespace {

// The static part of CompareMoves: a reply on the last square first, then
// (for other moves) the promotion and the victim, then the smaller mover,
// each code in a byte of its own: the victim and the promotion, next to
// each other in the move, are read as one 16-bit number. The mover's byte
// is 0xFF - code, written as the flip of the code's bits (the same for a
// byte, one instruction instead of two).
inline u32 StaticOrderKey(const Move& m, Square last) {
  const u32 mover = board[m.from] ^ 0xFFu;
  const u32 tactical =
      m.to == last ? 1u << 24 : (static_cast<u32>(m.promotion) << 8 | m.captured) << 8;
  return tactical | mover;
}

// The full comparison value of an entry: its static number above the
// history counter of its move; a larger value is a better move, equal
// values are equal moves. `history` is the side to move's half of
// historyTable seen as one row.
inline u64 OrderValue(const u16* history, HeapEntry entry) {
  return (entry >> 32) << 16 | history[(entry >> 8) & 0xFFFF];
}

}  // namespace

// The history counters cannot change during one sift, so every entry's
// value is read once per level it is looked at.
void SiftKeyedHeap(HeapEntry* heap, int r, int last) {
  const u16* history = &historyTable[sideToMove][0][0];
  const HeapEntry x = heap[r];
  const u64 valueX = OrderValue(history, x);
  for (;;) {
    int c = 2 * r + 1;
    if (c > last) break;
    u64 valueC = OrderValue(history, heap[c]);
    if (c < last) {
      const u64 valueRight = OrderValue(history, heap[c + 1]);
      if (valueRight > valueC) {
        ++c;
        valueC = valueRight;
      }
    }
    if (!(valueC > valueX)) break;
    heap[r] = heap[c];
    r = c;
  }
  heap[r] = x;
}

void BuildKeyedHeap(const Move* list, int n, HeapEntry* heap) {
  const Square last = lastToSquare;
  for (int i = 0; i < n; ++i) {
    const Move& m = list[i];
    const u32 historySlot = static_cast<u32>(m.from) * 153 + m.to;
    heap[i] = static_cast<HeapEntry>(StaticOrderKey(m, last)) << 32 | historySlot << 8 |
              static_cast<u32>(i);
  }
  for (int k = n / 2 - 1; k >= 1; --k) SiftKeyedHeap(heap, k, n - 1);
}

namespace {

// Settled entries: the comparison value (as OrderValue gives it) above the
// 8-bit index. An entry's value is above x's exactly when the whole entry
// is above x with its index bits all set, which saves the shifts of both
// sides. The levels with two children run in a loop of their own (one
// bound test a level instead of two; the lone left child of the last level
// is looked at after it), the larger child is chosen without a branch (the
// choice goes either way about as often, a jump would be mispredicted half
// the time), and the positions are unsigned (no sign extensions).
[[gnu::always_inline]] inline void SiftSettled(HeapEntry* heap, size_t r, size_t end) {
  constexpr HeapEntry kIndexBits = 0xFF;
  const HeapEntry x = heap[r];
  const HeapEntry xCeiling = x | kIndexBits;
  size_t pos = r;
  size_t c = 2 * pos + 1;
  while (c < end) {
    const HeapEntry left = heap[c];
    const HeapEntry right = heap[c + 1];
    const bool rightLarger = right > (left | kIndexBits);
    const HeapEntry child = rightLarger ? right : left;
    if (child <= xCeiling) {
      heap[pos] = x;
      return;
    }
    heap[pos] = child;
    pos = c + rightLarger;
    c = 2 * pos + 1;
  }
  if (c == end && heap[c] > xCeiling) {
    heap[pos] = heap[c];
    pos = c;
  }
  heap[pos] = x;
}

}  // namespace

void SiftSettledHeap(HeapEntry* heap, int r, int last) {
  SiftSettled(heap, static_cast<size_t>(r), static_cast<size_t>(last));
}

namespace {

// The settled entry of list[i]: its static number, the side to move's
// counter and the index.
[[gnu::always_inline]] inline HeapEntry SettledEntry(const Move& m, Square last, const u16* history,
                                                     u32 i) {
  const u64 value = static_cast<u64>(StaticOrderKey(m, last)) << 16 |
                    history[static_cast<u32>(m.from) * kSquareSlots + m.to];
  return value << 8 | i;
}

}  // namespace

// The settled entries of BuildSettledHeap, before any sift: entry i for
// list[i].
void FillSettledHeap(const Move* list, int n, HeapEntry* heap) {
  const Square last = lastToSquare;
  const u16* history = &historyTable[sideToMove][0][0];
  for (int i = 0; i < n; ++i) heap[i] = SettledEntry(list[i], last, history, static_cast<u32>(i));
}

// FillSettledHeap and UniqueSettledBest in one pass, without a branch per
// move: the largest entry is the best move of the largest index, the
// largest entry with its index bits flipped the one of the smallest index;
// the best is unique exactly when both are the same move, that is when
// their index bytes are each other's complement.
int FillSettledHeapUniqueBest(const Move* list, int n, HeapEntry* heap) {
  constexpr HeapEntry kIndexBits = 0xFF;
  const Square last = lastToSquare;
  const u16* history = &historyTable[sideToMove][0][0];
  HeapEntry lastBest = 0;
  HeapEntry firstBest = 0;
  for (int i = 0; i < n; ++i) {
    const HeapEntry entry = SettledEntry(list[i], last, history, static_cast<u32>(i));
    heap[i] = entry;
    lastBest = entry > lastBest ? entry : lastBest;
    const HeapEntry flipped = entry ^ kIndexBits;
    firstBest = flipped > firstBest ? flipped : firstBest;
  }
  return ((lastBest ^ firstBest) & kIndexBits) == kIndexBits ? HeapIndex(lastBest) : -1;
}

// The sift is written out in the loop: a build does about n / 2 sifts,
// most of them one level deep, where a call would cost as much as the sift.
void HeapifySettled(HeapEntry* heap, int n) {
  for (int k = n / 2 - 1; k >= 1; --k) {
    SiftSettled(heap, static_cast<size_t>(k), static_cast<size_t>(n - 1));
  }
}

int UniqueSettledBest(const HeapEntry* heap, int n) {
  int best = 0;
  u64 bestValue = heap[0] >> 8;
  bool shared = false;
  for (int i = 1; i < n; ++i) {
    const u64 value = heap[i] >> 8;
    if (value > bestValue) {
      best = i;
      bestValue = value;
      shared = false;
    } else if (value == bestValue) {
      shared = true;
    }
  }
  return shared ? -1 : best;
}

namespace {

// A reply on the last square, a promotion or a capture.
inline bool IsTacticalMove(const Move& m, Square last) {
  return m.to == last || m.promotion != 0 || m.captured != 0;
}

// The index of the first reply, promotion or capture in list[i..n-1], or n.
// Most lists hold none, and most of their moves are quiet: two moves are
// tested at a time, as the eight 16-bit words of one 16-byte load (from,
// to, victim and promotion, kind of each), compared at once with the last
// square in the two destination words and with zero in the two
// victim-and-promotion words. A quiet pair compares unequal and equal there;
// one test then passes both moves, where one at a time costs two tests and
// the loop's count per move (about half the scan's instructions).
inline int NextTacticalMove(const Move* list, int i, int n, Square last) {
#if defined(__SSE2__)
  static_assert(sizeof(Move) == 8 && offsetof(Move, to) == 2 && offsetof(Move, captured) == 4 &&
                    offsetof(Move, promotion) == 5,
                "a move is four 16-bit words: from, to, victim and promotion, kind");
  constexpr int kDestinationWords = 0x0C0C;  // mask bits of words 1 and 5
  constexpr int kVictimWords = 0x3030;       // mask bits of words 2 and 6
  const short lastWord = static_cast<short>(last);
  const __m128i pattern = _mm_set_epi16(0, 0, lastWord, 0, 0, 0, lastWord, 0);
  // The pairs run on a pointer against the last pair's start (one count
  // and one bound test a pair).
  if (i + 1 < n) {
    const Move* pair = list + i;
    const Move* lastPair = list + n - 2;
    for (; pair <= lastPair; pair += 2) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair));
      const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(words, pattern));
      if ((equal & (kDestinationWords | kVictimWords)) != kVictimWords) break;
    }
    i = static_cast<int>(pair - list);
  }
#endif
  for (; i < n; ++i) {
    if (IsTacticalMove(list[i], last)) return i;
  }
  return n;
}

}  // namespace

// Among the replies, promotions and captures: their static numbers are at
// least 1 << 8, every other move's is below, so the best of them is the
// best of all.
int UniqueBestTacticalMove(const Move* list, int n) {
  const Square last = lastToSquare;
  const u16* history = &historyTable[sideToMove][0][0];
  int best = kNoTacticalMove;
  u64 bestValue = 0;
  bool shared = false;
  for (int i = NextTacticalMove(list, 0, n, last); i < n;
       i = NextTacticalMove(list, i + 1, n, last)) {
    const Move& m = list[i];
    const u64 value = static_cast<u64>(StaticOrderKey(m, last)) << 16 |
                      history[static_cast<u32>(m.from) * kSquareSlots + m.to];
    if (best == kNoTacticalMove || value > bestValue) {
      best = i;
      bestValue = value;
      shared = false;
    } else if (value == bestValue) {
      shared = true;
    }
  }
  return shared ? -1 : best;
}

// The counter sits in bits 8 to 23 of a settled entry, below the static
// number and above the index.
void RefreshSettledHeap(const Move* list, HeapEntry* heap, int n) {
  const u16* history = &historyTable[sideToMove][0][0];
  constexpr u64 kCounterBits = u64{0xFFFF} << 8;
  for (int i = 0; i < n; ++i) {
    const Move& m = list[HeapIndex(heap[i])];
    const u64 counter = history[static_cast<u32>(m.from) * kSquareSlots + m.to];
    heap[i] = (heap[i] & ~kCounterBits) | counter << 8;
  }
}

void BuildSettledHeap(const Move* list, int n, HeapEntry* heap) {
  FillSettledHeap(list, n, heap);
  HeapifySettled(heap, n);
}

void TakeFirstFromBuiltHeap(const Move* list, int n, HeapEntry* heap, int first, bool filled) {
  if (!filled) FillSettledHeap(list, n, heap);
  [[maybe_unused]] const HeapEntry taken = heap[first];
  HeapifySettled(heap, n);
  if (n > 1) SiftSettledHeap(heap, 0, n - 1);
  QASSERT(heap[0] == taken);
}

void ClearHistory() {
  std::memset(historyTable, 0, sizeof historyTable);
  ++historyChanges[kBlack];
  ++historyChanges[kWhite];
}

// Adds 2^depth to the counter of a move without the capture bit; the sum
// wraps at 16 bits and depths of 16 or more add nothing (and change no
// count).
void AddHistoryBonus(Color side, const Move& move, int depth) {
  if (move.kind & kindCapture) return;
  if (depth < 0 || depth >= 16) return;
  u16& counter = historyTable[side][move.from][move.to];
  counter = static_cast<u16>(counter + (1u << depth));
  ++historyChanges[side];
}

}  // namespace quintar
