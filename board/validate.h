// The position validator: every incremental part of the position (board,
// piece lists, index and slot masks, king squares, material, piece-square
// sums, rights, en-passant square, key) checked against a recomputation
// from scratch, and the assertion macros that run it in an assertion build.
//
// Two parts of the position cannot be recomputed from the board alone:
// pstSum carries the castling incentive and the capture bonus applied since
// the last recomputation, and materialSum keeps the piece values of the
// moment each piece was placed or captured (the per-move set-up may change
// pieceValue without touching the sums). A set-up key also may or may not
// carry movedHash (a FEN with Black to move does). A PositionCheck
// therefore records these three at a set-up and follows every make and
// unmake; the check then demands exact agreement.
#pragma once

#include "board/types.h"

namespace quintar {

// What the board alone does not tell: per colour the part of pstSum and of
// materialSum that a recomputation does not give, and whether the key holds
// movedHash beyond the plain position key.
struct PositionCheck {
  i16 pstAdjustment[2];
  i32 materialAdjustment[2];
  bool movedKey;
  // Castling rights that had their king and rook at home when the position
  // was adopted (a set-up may grant others by hand); only these are checked.
  u8 checkedRights;
  // An en-passant square the set-up named without the pawn that could have
  // passed it (a FEN may), left unchecked; kNoSquare when there is none.
  Square uncheckedEpSquare;
};

// The record kept by the assertion hooks of the move maker and the set-up
// operations (written only by AssertPosition... below).
extern PositionCheck assertionCheck;

// An empty record, as at process start.
void ResetValidationState();

// Takes the current position as the reference: its sums' adjustments and
// key parity are recorded, the rest is checked. Returns the first fault
// found (see PositionFault), or nullptr.
const char* AdoptPosition(PositionCheck* check);

// Follows the move just made (moveHistory[ply - 1]) or just unmade
// (moveHistory[ply]): castling incentive and capture bonus, key parity.
void NoteMoveMade(PositionCheck* check);
void NoteMoveUnmade(PositionCheck* check);

// The first inconsistency of the position with `check`, as a short text
// ("pieceIndex does not match the list"), or nullptr when there is none.
const char* PositionFault(const PositionCheck& check);

// Prints "ERROR: <what>" with the place and ends the process by abort().
[[noreturn]] void AssertionFailed(const char* what, const char* detail, const char* file, int line);

// Assertion hooks (assertionCheck): a set-up just changed the position
// outside make and unmake; a move was just made or unmade; any other point
// where the position must be whole (the end of a search).
void AssertPositionAdopted(const char* file, int line);
void AssertPositionAfterMake(const char* file, int line);
void AssertPositionAfterUnmake(const char* file, int line);
void AssertPositionValid(const char* file, int line);

}  // namespace quintar

// QASSERT(condition) and the position hooks compile to nothing unless the
// build defines QUINTAR_ASSERT (CMake option QUINTAR_ASSERT).
#ifdef QUINTAR_ASSERT
#define QASSERT(condition) \
  ((condition) ? (void)0   \
               : ::quintar::AssertionFailed("assertion failed", #condition, __FILE__, __LINE__))
#define QASSERT_POSITION_ADOPTED() ::quintar::AssertPositionAdopted(__FILE__, __LINE__)
#define QASSERT_POSITION_AFTER_MAKE() ::quintar::AssertPositionAfterMake(__FILE__, __LINE__)
#define QASSERT_POSITION_AFTER_UNMAKE() ::quintar::AssertPositionAfterUnmake(__FILE__, __LINE__)
#define QASSERT_POSITION() ::quintar::AssertPositionValid(__FILE__, __LINE__)
#else
#define QASSERT(condition) ((void)0)
#define QASSERT_POSITION_ADOPTED() ((void)0)
#define QASSERT_POSITION_AFTER_MAKE() ((void)0)
#define QASSERT_POSITION_AFTER_UNMAKE() ((void)0)
#define QASSERT_POSITION() ((void)0)
#endif
