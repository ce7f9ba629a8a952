// Counted heap storage of the searches: the principal-variation chains of
// MoveNode records. (The generators' move lists live in board/movelist.h.)
#pragma once

#include "board/blockpool.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/types.h"

namespace quintar {

struct MoveNode {
  Move move;
  MoveNode* next;
  // What the move's text depends on, noted when the move is set; the text
  // is written only when the line is printed (most lines never are), which
  // saves formatting one for every node that improves.
  MoveTextContext textContext;
  // A dot before the text marks the first move of a quiescence line.
  bool dotted;
};

// Live MoveNode records (16-bit, wrapping).
extern u16 allocatedPathMoves;

// Zero counts of both kinds of block, as at process start and at every full
// initialisation.
void ResetAllocationCounters();

// The nodes given back, handed out again by NewPathMove (owned by the path
// storage; see movelists.cpp).
extern blockpool::FreeEntry* freePathNodes;

// Refills freePathNodes with a fresh chunk of nodes; only when it is empty.
void RefillPathNodes();

// Puts another move of the current position in the node, not dotted.
inline void SetPathMove(MoveNode* node, const Move& move) {
  node->move = move;
  node->textContext = CurrentTextContext(move);
  node->dotted = false;
}

// A new node for a move of the current position (its text as it would be
// written now), not dotted, next null. Inline: the searches make one for
// almost every node that keeps a line, and the call cost as much as taking
// the node from the free list.
inline MoveNode* NewPathMove(const Move& move) {
  MoveNode* node = nullptr;
  if (!blockpool::kReuseBlocks) {
    node = static_cast<MoveNode*>(blockpool::Allocate(sizeof(MoveNode)));
  } else {
    if (freePathNodes == nullptr) [[unlikely]]
      RefillPathNodes();
    node = static_cast<MoveNode*>(blockpool::Pop(&freePathNodes));
  }
  node->next = nullptr;
  ++allocatedPathMoves;
  SetPathMove(node, move);
  return node;
}

// The node's eight characters (seven and a NUL): the move's text, or after
// a dot its first six characters.
void PathText(const MoveNode* node, char* text);
// Frees a chain of at least one node.
void FreeNonEmptyPath(MoveNode* node);
// Frees a chain; null does nothing. The test is inline: most lines the
// searches free are empty, and each would otherwise pay a call for nothing.
inline void FreePath(MoveNode* node) {
  if (node != nullptr) FreeNonEmptyPath(node);
}
// Prints a chain as eight-character cells, six per line, without newline.
void PrintPath(const MoveNode* node);

}  // namespace quintar
