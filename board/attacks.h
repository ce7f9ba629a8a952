// Check, pin and attack analysis over the precomputed rays.
#pragma once

#include "board/types.h"

namespace quintar {

struct Checker {
  u16 square;
  i16 direction;  // from the king toward a sliding checker; 0 otherwise
};

struct RayHit {
  Square square;
  Piece piece;
};

// Results of FindChecksAndPins for the side to move.
extern u8 timesInCheck;
extern Checker checkers[2];
extern i16 pinDirection[kSquareSlots];

// Clears the results of the last analysis, as at process start.
void ResetAttackState();

// Counts and records the checkers of the side to move's king and the pin
// line of each pinned own piece.
void FindChecksAndPins();

// True when a piece of colour `by` attacks `target` (pins ignored, board as
// it stands).
bool IsSquareAttacked(Square target, Color by);

// First occupied real square among the first `count` entries of a ray.
bool FirstPieceOnRay(int count, const Square* ray, RayHit* hit);

}  // namespace quintar
