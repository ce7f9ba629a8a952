#include "search/movelists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/blockpool.h"
#include "board/console.h"
#include "board/makemove.h"

namespace quintar {

u16 allocatedPathMoves = 0;

// Path nodes are carved from chunks of this many and reused.
constexpr int kPathChunk = 1024;
blockpool::FreeEntry* freePathNodes = nullptr;

void RefillPathNodes() {
  auto* chunk = static_cast<MoveNode*>(blockpool::Allocate(sizeof(MoveNode) * kPathChunk));
  for (int i = kPathChunk - 1; i >= 0; --i) blockpool::Push(&freePathNodes, &chunk[i]);
}

void ResetAllocationCounters() {
  ResetMoveListCounter();
  allocatedPathMoves = 0;
}

void PathText(const MoveNode* node, char* text) {
  WriteMoveText(node->move, node->textContext, text);
  if (node->dotted) {
    std::memmove(text + 1, text, 6);
    text[0] = '.';
    text[7] = '\0';
  }
}

// Frees the node and the rest of its chain, one count per node.
void FreeNonEmptyPath(MoveNode* node) {
  while (node != nullptr) {
    MoveNode* next = node->next;
    blockpool::Push(&freePathNodes, node);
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
    if (i != 0 && i % 6 == 0) Print("\n%21s", "");
    char text[8];
    PathText(node, text);
    Print("%-8s", text);
  }
  for (int blank = (6 - i % 6) % 6; blank > 0; --blank) Print("%8s", "");
}

}  // namespace quintar
