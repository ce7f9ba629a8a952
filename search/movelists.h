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

// Path nodes given back, handed out again before any new one is carved.
extern blockpool::FreeEntry* freePathNodes;

// Zero counts of both kinds of block, as at process start and at every full
// initialisation.
void ResetAllocationCounters();

// A node carved from a new chunk (the free list is empty), or in a
// sanitizer build one from malloc; uncounted, its fields unset.
MoveNode* CarvePathNode();

// Puts another move of the current position in the node, not dotted.
inline void SetPathMove(MoveNode* node, const Move& move) {
  node->move = move;
  node->textContext = CurrentTextContext(move);
  node->dotted = false;
}

// A new node for a move of the current position (its text as it would be
// written now), not dotted, next null. Inline, as FreePath: the searches
// take and give back a node for most moves that improve, and the calls
// cost about as much as the work.
inline MoveNode* NewPathMove(const Move& move) {
  MoveNode* node = blockpool::kReuseBlocks && freePathNodes != nullptr
                       ? static_cast<MoveNode*>(blockpool::Pop(&freePathNodes))
                       : CarvePathNode();
  node->next = nullptr;
  ++allocatedPathMoves;
  SetPathMove(node, move);
  return node;
}

// The node's eight characters (seven and a NUL): the move's text, or after
// a dot its first six characters.
void PathText(const MoveNode* node, char* text);

// Frees a chain, one count per node; null does nothing (most slots the
// searches free are empty).
inline void FreePath(MoveNode* node) {
  while (node != nullptr) {
    MoveNode* next = node->next;
    blockpool::Push(&freePathNodes, node);
    --allocatedPathMoves;
    node = next;
  }
}
// Prints a chain as eight-character cells, six per line, without newline.
void PrintPath(const MoveNode* node);

}  // namespace quintar
