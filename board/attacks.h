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

// The checks alone, found from the last move (moveHistory[ply - 1]): the
// moved piece where it landed (the rook of a castling), and the enemy
// sliders behind the squares the move emptied. Right only where the side
// to move was not in check before that move, which holds two plies below
// the root of a search, where every move was made by legal generation.
// The pins are left for CompletePins, or SinglePinLine one at a time:
// most positions of the quiescence search are scored and left without any
// move generated, and the check scan over every enemy piece is most of
// what the full analysis costs there.
void FindChecksAfterMove();
// Fills pinDirection when FindChecksAfterMove left the pins out (nothing
// otherwise); every reader of pinDirection calls it first.
void CompletePins();
// True between FindChecksAfterMove and CompletePins.
extern bool pinsPending;
// The squares of the pinned pieces of the side to move, the ones whose
// pinDirection is not 0 (*count of them); valid while the pins are not
// pending.
const Square* PinnedSquares(int* count);
// The pin line of the side to move's piece on `square` (0 when it is not
// pinned), found for that piece alone; for use while the pins are pending.
i16 SinglePinLine(Square square);

// True when a piece of colour `by` attacks `target` (pins ignored, board as
// it stands).
bool IsSquareAttacked(Square target, Color by);

// The eight king steps in the order the generators try them: the straight
// directions, then the diagonal ones.
constexpr i16 kKingSteps[8] = {16, -16, 1, -1, 17, 15, -15, -17};

// Of the squares next to `king` named by `candidates` (bit i for the step
// kKingSteps[i]; each a real square that is empty or holds an enemy of
// `By`), those that a piece of colour `By` attacks: bit i set when
// IsSquareAttacked(king + kKingSteps[i], By) is true with the board as it
// stands (the caller lifts its king first). Defined for both colours.
template <Color By>
u8 AttackedNeighbours(Square king, u8 candidates);

// First occupied real square among the first `count` entries of a ray.
bool FirstPieceOnRay(int count, const Square* ray, RayHit* hit);

}  // namespace quintar
