/*
 * Walks the move tree recursively on the one shared board, undoing each move before making the
 * next.
 */
#include "tools/perftcount.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "search/movelists.h"

namespace quintar {

std::uint64_t PerftCount(int depth) {
  if (depth <= 0) return 1;
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  if (count == 0) return 0;
  std::uint64_t nodes = 0;
  if (depth == 1) {
    // The moves just generated are themselves the leaves, so none is made.
    nodes = count;
  } else {
    for (int i = 0; i < count; ++i) {
      MakeMove(list[i]);
      nodes += PerftCount(depth - 1);
      UnmakeSearchMove();
    }
  }
  FreeMoveList(list);
  return nodes;
}

}  // namespace quintar
