/*
 * Chooses between coordinate text and the caller's own move text.
 */
#include "engine/enginemove.h"

#include "board/coordinatemove.h"

namespace quintar {

const char* EngineMoveText(const Move& best, const char* engineText) {
  // Returned uncopied, so the result changes whenever the caller's buffer does.
  if (!plainMoves) return engineText;
  static char coordinates[kCoordinateMoveSize];
  FormatCoordinateMove(best, coordinates);
  return coordinates;
}

}  // namespace quintar
