/*
 * Rebuilds a position's sums, slot masks and key from the board and piece lists, then compares
 * them with the values kept incrementally. CheckStructure does the rebuilding, stops at the first
 * structural fault and leaves its results in a Recomputed; CheckSums then compares sums and key,
 * allowing for what a PositionCheck records. Adoption fills that record from the differences it
 * finds, and the make and unmake hooks update it before they check, so a set-up has to be adopted
 * first. The hooks share assertionCheck, and a fault found there ends the process.
 */
#include "board/validate.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "board/console.h"
#include "board/hashkeys.h"
#include "board/material.h"
#include "board/position.h"

namespace quintar {

PositionCheck assertionCheck{};

void ResetValidationState() { assertionCheck = PositionCheck{}; }

namespace {

// What a recomputation from the board and the lists gives.
struct Recomputed {
  i32 material[2];
  i16 pst[2];
  HashKey key;           // pieces, rights and en-passant square, without movedHash
  u8 unsupportedRights;  // rights held without the king and rook at home
  const char* epFault;   // what is wrong with the en-passant square, or nullptr
};

constexpr u8 kAllRights = kWhiteShortRight | kWhiteLongRight | kBlackShortRight | kBlackLongRight;

constexpr bool IsPieceCode(Piece p) {
  const Piece type = p & ~kWhiteBit;
  return type == kPawn || type == kKnight || type == kBishop || type == kRook || type == kQueen ||
         type == kKing;
}

inline void XorKey(HashKey* key, const HashKey& k) {
  key->low ^= k.low;
  key->high ^= k.high;
}

// Board, lists, index, kings, rights, en-passant square and the stack
// bounds; fills `out` with the sums and key of the position. Returns the
// first fault or nullptr.
const char* CheckStructure(Recomputed* out) {
  // Tested first because the lines below use ply to index the history stacks.
  if (ply >= kStackSize - 1) return "ply beyond the stacks";
  if (sideToMove != kWhite && sideToMove != kBlack) return "sideToMove is not a colour";
  if (recordLength < ply) return "recordLength below ply";
  if (lastIrreversibleHistory[ply] > ply) return "lastIrreversibleHistory above ply";
  if (lastToSquare != (ply > 0 ? moveHistory[ply - 1].to : kNoSquare))
    return "lastToSquare is not the last move's destination";

  // Every cell: border outside the 64 squares, empty or a piece on them.
  int onBoard[2] = {0, 0};
  int kings[2] = {0, 0};
  for (int s = 0; s < 192; ++s) {
    const Piece p = board[s];
    if (!IsRealSquare(s)) {
      if (p != kBorder) return "a border cell is not 0x80";
      continue;
    }
    if (p == kEmpty) continue;
    if (!IsPieceCode(p)) return "a square holds no piece code";
    // The colour bit doubles as the index into the per-colour arrays.
    const Color c = p & kWhiteBit;
    ++onBoard[c];
    if (p & kKing) ++kings[c];
  }

  out->key = HashKey{0, 0};
  for (Color c : {kBlack, kWhite}) {
    if (pieceCount[c] > 16) return "pieceCount above 16";
    if (onBoard[c] != pieceCount[c]) return "pieceCount differs from the pieces on the board";
    i32 material = 0;
    i16 pst = 0;
    u16 nonPawns = 0;
    u16 sliders = 0;
    for (int slot = 0; slot < pieceCount[c]; ++slot) {
      const PieceEntry& e = pieceList[c][slot];
      if (!IsRealSquare(e.square)) return "a list entry names no square";
      if (board[e.square] != e.piece) return "a list entry differs from the board";
      if ((e.piece & kWhiteBit) != c) return "a piece in the other colour's list";
      // Two slots naming one square would need two values in one pieceIndex cell, so a duplicate
      // fails here. With the counts already equal, the list then covers each piece on the board
      // exactly once.
      if (pieceIndex[e.square] != slot) return "pieceIndex does not match the list";
      material += pieceValue[e.piece];
      pst = static_cast<i16>(pst + GetEvalTable(e.piece, c)[e.square]);
      XorKey(&out->key, GetHashTable(e.piece, c)[e.square]);
      nonPawns |= NonPawnBit(e.piece, slot);
      sliders |= SliderBit(e.piece, slot);
    }
    if (nonPawnSlots[c] != nonPawns || sliderSlots[c] != sliders)
      return "the slot masks differ from the list";
    out->material[c] = material;
    out->pst[c] = pst;
    // A colour without a king passes, since kingSquare is only compared when the scan found one.
    if (kings[c] > 0 && board[kingSquare[c]] != (c | kKing))
      return "kingSquare does not hold the king";
  }

  // Castling rights need the king and the rook on their home squares.
  const u8 rights = castlingHistory[ply];
  if (rights & ~kAllRights) return "castling rights hold unknown bits";
  const Piece whiteKing = kWhiteBit | kKing, whiteRook = kWhiteBit | kRook;
  u8 supported = 0;
  if (board[kE1] == whiteKing && board[kH1] == whiteRook) supported |= kWhiteShortRight;
  if (board[kE1] == whiteKing && board[kA1] == whiteRook) supported |= kWhiteLongRight;
  if (board[kE8] == kKing && board[kH8] == kRook) supported |= kBlackShortRight;
  if (board[kE8] == kKing && board[kA8] == kRook) supported |= kBlackLongRight;
  // Not a fault yet: CheckSums decides, because a set-up may have granted the right by hand.
  out->unsupportedRights = static_cast<u8>(rights & ~supported);
  // The key takes the rights as held, supported or not, so a tolerated right still gives a
  // matching key.
  if (rights & kWhiteShortRight) XorKey(&out->key, castlingHashTable[kWhite][0]);
  if (rights & kWhiteLongRight) XorKey(&out->key, castlingHashTable[kWhite][1]);
  if (rights & kBlackShortRight) XorKey(&out->key, castlingHashTable[kBlack][0]);
  if (rights & kBlackLongRight) XorKey(&out->key, castlingHashTable[kBlack][1]);

  // An en-passant square lies behind the pawn that has just stepped twice.
  const Square ep = epSquareHistory[ply];
  // Faults stored here are left for the caller to judge; only a value that names no real square is
  // returned at once.
  out->epFault = nullptr;
  if (ep != kNoEpSquare) {
    if (!IsRealSquare(ep)) return "the en-passant square is not a square";
    if (board[ep] != kEmpty) {
      out->epFault = "the en-passant square is not empty";
    } else if (RankOf(ep) == 3) {
      // Adding 16 moves one rank up: for e3 the White pawn must stand on e4.
      if (board[ep + 16] != (kWhiteBit | kPawn))
        out->epFault = "no White pawn in front of the en-passant square";
    } else if (RankOf(ep) == 6) {
      if (board[ep - 16] != kPawn) out->epFault = "no Black pawn in front of the en-passant square";
    } else {
      out->epFault = "the en-passant square is not on the third or sixth rank";
    }
    XorKey(&out->key, enPassantHashTable[FileOf(ep)]);
  }
  return nullptr;
}

// The sums and key against the recomputation and the recorded adjustments.
const char* CheckSums(const Recomputed& r, const PositionCheck& check) {
  if (r.unsupportedRights & check.checkedRights)
    return "a castling right without its king and rook at home";
  // The exemption covers just the square noted at adoption; a faulty en-passant square elsewhere
  // is still reported.
  if (r.epFault != nullptr && epSquareHistory[ply] != check.uncheckedEpSquare) return r.epFault;
  for (Color c : {kBlack, kWhite}) {
    if (materialSum[c] != r.material[c] + check.materialAdjustment[c])
      return "materialSum differs from the recomputed material";
    // The addition is done in int, so it is narrowed again to compare modulo 65536: 30000 + 10000
    // gives 40000, which becomes -25536.
    if (pstSum[c] != static_cast<i16>(r.pst[c] + check.pstAdjustment[c]))
      return "pstSum differs from the recomputed piece-square sum";
  }
  HashKey key = r.key;
  if (check.movedKey) XorKey(&key, movedHash);
  if (!SameKey(hashHistory[ply], key)) return "the key differs from the recomputed key";
  return nullptr;
}

// The adjustment the move maker applies for `move` beyond the table values:
// the castling incentive to the mover, the capture bonus off the victim.
void AddMoveAdjustment(PositionCheck* check, const Move& move, Color mover, int sign) {
  if (move.kind & kindCastleShort) {
    check->pstAdjustment[mover] =
        static_cast<i16>(check->pstAdjustment[mover] + sign * castlingIncentive);
  } else if (move.kind & kindCastleLong) {
    check->pstAdjustment[mover] =
        static_cast<i16>(check->pstAdjustment[mover] + sign * (castlingIncentive / 2));
  }
  // En-passant captures carry no bonus, so they leave the victim's adjustment alone.
  if ((move.kind & kindCapture) && !(move.kind & kindEnPassant)) {
    check->pstAdjustment[!mover] =
        static_cast<i16>(check->pstAdjustment[!mover] - sign * captureBonus);
  }
  // XOR with movedHash is its own inverse, so a make and an unmake both just flip the flag; after
  // two moves it is back where it began.
  check->movedKey = !check->movedKey;
}

void Fail(const char* when, const char* fault, const char* file, int line) {
  char what[96];
  std::snprintf(what, sizeof(what), "position not valid %s", when);
  AssertionFailed(what, fault, file, line);
}

}  // namespace

const char* AdoptPosition(PositionCheck* check) {
  // Zeroed because CheckStructure can return before filling each field, while the code below reads
  // them even after a fault.
  Recomputed r{};
  const char* fault = CheckStructure(&r);
  for (Color c : {kBlack, kWhite}) {
    check->materialAdjustment[c] = materialSum[c] - r.material[c];
    check->pstAdjustment[c] = static_cast<i16>(pstSum[c] - r.pst[c]);
  }
  const HashKey& key = hashHistory[ply];
  // Any mismatch sets the flag for now; the test further down accepts it only if movedHash alone
  // explains the difference.
  check->movedKey = !SameKey(key, r.key);
  // Rights not held at adoption count as checked too, so one that turns up later must have its
  // king and rook at home.
  check->checkedRights = static_cast<u8>(kAllRights & ~r.unsupportedRights);
  check->uncheckedEpSquare = r.epFault != nullptr ? epSquareHistory[ply] : kNoSquare;
  HashKey withMoved = r.key;
  XorKey(&withMoved, movedHash);
  if (fault == nullptr && check->movedKey && !SameKey(key, withMoved))
    fault = "the key differs from the recomputed key";
  return fault;
}

void NoteMoveMade(PositionCheck* check) {
  // After a make, ply has advanced and the turn has passed, so the mover is the side not to move.
  AddMoveAdjustment(check, moveHistory[ply - 1], static_cast<Color>(!sideToMove), +1);
}

void NoteMoveUnmade(PositionCheck* check) {
  // After an unmake, ply has dropped back, so the move is read from the entry at ply, which must
  // not be overwritten before this call. The mover is again the side to move.
  AddMoveAdjustment(check, moveHistory[ply], sideToMove, -1);
}

const char* PositionFault(const PositionCheck& check) {
  Recomputed r{};
  const char* fault = CheckStructure(&r);
  // The sums are compared only when the structure holds, as the recomputation is incomplete
  // otherwise.
  return fault ? fault : CheckSums(r, check);
}

void AssertionFailed(const char* what, const char* detail, const char* file, int line) {
  Print("ERROR: %s: %s (%s:%d)\n", what, detail, file, line);
  // abort() need not flush buffered output, so without this the message could be lost.
  std::fflush(stdout);
  std::abort();
}

void AssertPositionAdopted(const char* file, int line) {
  if (const char* fault = AdoptPosition(&assertionCheck)) Fail("after a set-up", fault, file, line);
}

void AssertPositionAfterMake(const char* file, int line) {
  // The record must follow the move before the comparison. Leaving out this hook for a single make
  // would put the key parity out of step and fail the next check.
  NoteMoveMade(&assertionCheck);
  if (const char* fault = PositionFault(assertionCheck)) Fail("after MakeMove", fault, file, line);
}

void AssertPositionAfterUnmake(const char* file, int line) {
  NoteMoveUnmade(&assertionCheck);
  if (const char* fault = PositionFault(assertionCheck))
    Fail("after UnmakeMove", fault, file, line);
}

void AssertPositionValid(const char* file, int line) {
  // Leaves the record unchanged, so it can be called any number of times between moves.
  if (const char* fault = PositionFault(assertionCheck)) Fail("at this point", fault, file, line);
}

}  // namespace quintar
