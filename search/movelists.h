// Counted heap storage of the searches: the principal-variation chains of
// MoveNode records. (The generators' move lists live in board/movelist.h.)
#pragma once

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

// A new node for a move of the current position (its text as it would be
// written now), not dotted, next null.
MoveNode* NewPathMove(const Move& move);
// Puts another move of the current position in the node, not dotted.
void SetPathMove(MoveNode* node, const Move& move);
// The node's eight characters (seven and a NUL): the move's text, or after
// a dot its first six characters.
void PathText(const MoveNode* node, char* text);
// Frees a chain; null does nothing.
void FreePath(MoveNode* node);
// Prints a chain as eight-character cells, six per line, without newline.
void PrintPath(const MoveNode* node);

}  // namespace quintar
