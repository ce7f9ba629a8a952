#include "search/movelists.h"

#include <cstdio>
#include <cstdlib>

#include "board/makemove.h"
#include "board/movegen.h"

namespace quintar {

u16 allocatedMoveLists = 0;
u16 allocatedPathMoves = 0;

namespace {

// Free blocks and nodes, linked through their first bytes. A sanitizer
// build skips the free lists and hands every block to malloc and free, so
// that it still sees each one.
struct FreeEntry {
  FreeEntry* next;
};
FreeEntry* freeMoveBlocks = nullptr;
FreeEntry* freePathNodes = nullptr;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseBlocks = false;
#else
constexpr bool kReuseBlocks = true;
#endif

// Path nodes are carved from chunks of this many.
constexpr int kPathChunk = 1024;

void* CheckedMalloc(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block == nullptr) AllocationFailure();
  return block;
}

// Pops the first free entry, or null.
inline void* PopFree(FreeEntry** list) {
  FreeEntry* entry = *list;
  if (entry != nullptr) *list = entry->next;
  return entry;
}

inline void PushFree(FreeEntry** list, void* block) {
  FreeEntry* entry = static_cast<FreeEntry*>(block);
  entry->next = *list;
  *list = entry;
}

MoveNode* TakePathNode() {
  if (!kReuseBlocks) return static_cast<MoveNode*>(CheckedMalloc(sizeof(MoveNode)));
  if (freePathNodes == nullptr) {
    auto* chunk = static_cast<MoveNode*>(CheckedMalloc(sizeof(MoveNode) * kPathChunk));
    for (int i = kPathChunk - 1; i >= 0; --i) PushFree(&freePathNodes, &chunk[i]);
  }
  return static_cast<MoveNode*>(PopFree(&freePathNodes));
}

void GiveBackPathNode(MoveNode* node) {
  if (kReuseBlocks) PushFree(&freePathNodes, node);
  else std::free(node);
}

}  // namespace

void AllocationFailure() {
  std::printf("ERROR: malloc van ptr mislukt\n");
  std::exit(0);
}

Move* OpenMoveList() {
  static_assert(sizeof(Move) * kGeneratorCapacity >= sizeof(FreeEntry));
  void* block = kReuseBlocks ? PopFree(&freeMoveBlocks) : nullptr;
  if (block == nullptr) block = CheckedMalloc(sizeof(Move) * kGeneratorCapacity);
  return static_cast<Move*>(block);
}

void CloseMoveList(Move* block, int count, Move** list) {
  if (count > 0) {
    *list = block;
    ++allocatedMoveLists;
  } else if (kReuseBlocks) {
    PushFree(&freeMoveBlocks, block);
  } else {
    std::free(block);
  }
}

void FreeMoveList(Move* list) {
  if (kReuseBlocks) PushFree(&freeMoveBlocks, list);
  else std::free(list);
  --allocatedMoveLists;
}

MoveNode* NewPathMove(const Move& move) {
  MoveNode* node = TakePathNode();
  node->next = nullptr;
  ++allocatedPathMoves;
  FormatMoveText(move, node->text);
  node->move = move;
  return node;
}

// Frees the node and the rest of its chain, one count per node.
void FreePath(MoveNode* node) {
  while (node != nullptr) {
    MoveNode* next = node->next;
    GiveBackPathNode(node);
    --allocatedPathMoves;
    node = next;
  }
}

// Eight-character cells, six to a line; continuation lines are indented by
// 21 blanks and the last line is filled up to six cells.
void PrintPath(const MoveNode* node) {
  if (node == nullptr) return;
  int i = 0;
  for (; node != nullptr; node = node->next, ++i) {
    if (i != 0 && i % 6 == 0) std::printf("\n%21s", "");
    std::printf("%-8s", node->text);
  }
  for (int blank = (6 - i % 6) % 6; blank > 0; --blank) std::printf("%8s", "");
}

}  // namespace quintar
