// Make and the search's take-back on every kind of move: ordinary moves and
// captures take a short way through both, castling, en passant and
// promotions the whole way; either way the take-back must give back the
// position exactly as it was, list order and slot masks included, and the
// same as the step-by-step take-back of the game.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/material.h"
#include "board/position.h"
#include "board/validate.h"
#include "tests/board_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

using test::LoadFen;

// Everything make and unmake change outside the per-ply stacks and the
// record (whose entries above the ply, and its length, stay as they were).
struct Snapshot {
  Piece board[kBoardCells];
  PieceEntry list[2][16];
  u8 count[2];
  u8 index[kSquareSlots];
  Square kings[2];
  Color side;
  u16 ply;
  Square lastTo;
  i32 material[2];
  i16 pst[2];
  u16 nonPawns[2];
  u16 sliders[2];
};

Snapshot Take() {
  Snapshot s{};
  std::memcpy(s.board, board, sizeof board);
  for (Color c : {kBlack, kWhite}) {
    // Only the live slots: a removed entry may leave its old bytes behind.
    for (int i = 0; i < pieceCount[c]; ++i) s.list[c][i] = pieceList[c][i];
    s.count[c] = pieceCount[c];
    s.kings[c] = kingSquare[c];
    s.material[c] = materialSum[c];
    s.pst[c] = pstSum[c];
    s.nonPawns[c] = nonPawnSlots[c];
    s.sliders[c] = sliderSlots[c];
  }
  for (int sq = 0; sq < kSquareSlots; ++sq) s.index[sq] = board[sq] == kEmpty ? 0 : pieceIndex[sq];
  s.side = sideToMove;
  s.ply = ply;
  s.lastTo = lastToSquare;
  return s;
}

// What the take-back of a capture leaves: the victim's list keeps the
// same pieces, but the piece that was last sits in the victim's old slot
// and the victim is last (with their index entries and slot-mask bits).
Snapshot AfterCaptureTakeBack(Snapshot s, Color victimColour, Square victimSquare) {
  const Color c = victimColour;
  const int slot = s.index[victimSquare];
  const int last = s.count[c] - 1;
  const PieceEntry victim = s.list[c][slot];
  s.list[c][slot] = s.list[c][last];
  s.list[c][last] = victim;
  s.index[s.list[c][slot].square] = static_cast<u8>(slot);
  s.index[victim.square] = static_cast<u8>(last);
  s.nonPawns[c] = s.sliders[c] = 0;
  for (int i = 0; i < s.count[c]; ++i) {
    s.nonPawns[c] |= NonPawnBit(s.list[c][i].piece, i);
    s.sliders[c] |= SliderBit(s.list[c][i].piece, i);
  }
  return s;
}

// Field by field, so that a failure names what differs; with `lists` the
// lists, index and slot masks too, entry by entry.
void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& where, bool lists) {
  SCOPED_TRACE(where);
  EXPECT_EQ(std::memcmp(a.board, b.board, sizeof a.board), 0) << "board";
  if (lists) {
    EXPECT_EQ(std::memcmp(a.index, b.index, sizeof a.index), 0) << "pieceIndex";
  }
  for (Color c : {kBlack, kWhite}) {
    ASSERT_EQ(a.count[c], b.count[c]) << "pieceCount " << int{c};
    for (int i = 0; lists && i < a.count[c]; ++i) {
      EXPECT_EQ(a.list[c][i].square, b.list[c][i].square) << "slot " << i << " colour " << int{c};
      EXPECT_EQ(a.list[c][i].piece, b.list[c][i].piece) << "slot " << i << " colour " << int{c};
    }
    EXPECT_EQ(a.kings[c], b.kings[c]) << "kingSquare";
    EXPECT_EQ(a.material[c], b.material[c]) << "materialSum";
    EXPECT_EQ(a.pst[c], b.pst[c]) << "pstSum";
    if (lists) {
      EXPECT_EQ(a.nonPawns[c], b.nonPawns[c]) << "nonPawnSlots";
      EXPECT_EQ(a.sliders[c], b.sliders[c]) << "sliderSlots";
    }
  }
  EXPECT_EQ(a.side, b.side) << "sideToMove";
  EXPECT_EQ(a.ply, b.ply) << "ply";
  EXPECT_EQ(a.lastTo, b.lastTo) << "lastToSquare";
}

// A position, the moves that lead to the tested one, and the tested move.
struct KindCase {
  const char* name;
  const char* fen;
  std::vector<const char*> before;
  const char* move;
  u8 kind;  // the tested move's kind bits
};

std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << c.name; }

const char* const kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

const KindCase kKindCases[] = {
    {"quiet_knight", kKiwipete, {}, "c3b1", kindQuiet},
    {"double_step", kKiwipete, {}, "a2a4", kindDoubleStep},
    {"after_double_step", kKiwipete, {"a2a4"}, "e8d8", kindQuiet},
    {"king_with_rights", kKiwipete, {}, "e1d1", kindQuiet},
    {"rook_from_corner", kKiwipete, {}, "h1f1", kindQuiet},
    {"capture", kKiwipete, {}, "e5f7", kindCapture},
    {"pawn_capture", kKiwipete, {}, "d5e6", kindCapture},
    {"capture_on_rook_corner", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {}, "a1a8", kindCapture},
    {"king_capture", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", {}, "e1d2", kindCapture},
    {"en_passant", kKiwipete, {"a2a4"}, "b4a3", kindEnPassant | kindCapture},
    {"short_castling", kKiwipete, {}, "e1g1", kindCastleShort},
    {"long_castling", kKiwipete, {"a2a3"}, "e8c8", kindCastleLong},
    {"promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", {}, "a7a8q", kindPromotion},
    {"capture_promotion",
     "1r5k/P7/8/8/8/8/8/K7 w - - 0 1",
     {},
     "a7b8n",
     kindPromotion | kindCapture},
};

class TakeBack : public testing::TestWithParam<KindCase> {};

// The search's take-back and the game's give back the same position, and
// the move made between them leaves a position the validator accepts.
TEST_P(TakeBack, GivesThePositionBackExactly) {
  const KindCase& c = GetParam();
  PositionCheck check{};
  const auto setUp = [&] {
    LoadFen(c.fen);
    BuildEvalTables();
    SetCaptureBonus(40);
    SetCastlingIncentive(80);
    for (const char* m : c.before) MakeMove(FindMove(m));
    check = PositionCheck{};
    ASSERT_EQ(AdoptPosition(&check), nullptr);
  };
  setUp();
  const Move move = FindMove(c.move);
  ASSERT_EQ(move.kind, c.kind);
  const Snapshot start = Take();
  const HashKey startKey = hashHistory[ply];
  Snapshot expected = start;
  if (move.kind & kindCapture) {
    const Square victim = (move.kind & kindEnPassant)
                              ? static_cast<Square>(move.to - PawnForward(sideToMove))
                              : move.to;
    expected = AfterCaptureTakeBack(start, static_cast<Color>(!sideToMove), victim);
  }

  for (const bool searchUnmake : {true, false}) {
    const std::string way = searchUnmake ? "UnmakeSearchMove" : "UnmakeMove";
    setUp();
    const HashKey key = MakeMove(move);
    EXPECT_TRUE(SameKey(key, hashHistory[ply])) << way;
    EXPECT_EQ(lastToSquare, move.to) << way;
    NoteMoveMade(&check);
    const char* fault = PositionFault(check);
    EXPECT_EQ(fault, nullptr) << way << ": " << fault;
    EXPECT_TRUE(PositionIsConsistent()) << way;
    if (searchUnmake) UnmakeSearchMove();
    else UnmakeMove();
    NoteMoveUnmade(&check);
    fault = PositionFault(check);
    EXPECT_EQ(fault, nullptr) << way << ": " << fault;
    EXPECT_TRUE(SameKey(hashHistory[ply], startKey)) << way;
    ExpectSame(expected, Take(), way, true);
  }
}

std::string KindName(const testing::TestParamInfo<KindCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryKind, TakeBack, testing::ValuesIn(kKindCases), KindName);

// A search path several plies deep, taken back by the search's take-back:
// every ply gets back its board, sums, key and last destination square,
// and lists that agree with the board (their order follows the captures),
// also across the special kinds.
TEST(SearchTakeBack, RestoresEachPlyOfAPath) {
  LoadFen(kKiwipete);
  BuildEvalTables();
  SetCaptureBonus(40);
  SetCastlingIncentive(80);
  std::vector<Snapshot> seen;
  std::vector<HashKey> keys;
  for (const char* m : {"e1g1", "b4c3", "d5e6", "e8c8", "e6f7", "c3b2", "f7f8q", "b2a1q"}) {
    seen.push_back(Take());
    keys.push_back(hashHistory[ply]);
    MakeMove(FindMove(m));
  }
  for (int p = static_cast<int>(seen.size()) - 1; p >= 0; --p) {
    UnmakeSearchMove();
    ExpectSame(seen[p], Take(), "ply " + std::to_string(p), false);
    EXPECT_TRUE(PositionIsConsistent()) << "ply " << p;
    EXPECT_TRUE(SameKey(hashHistory[ply], keys[p])) << "ply " << p;
  }
}

// The validator notices slot masks that no longer follow the list.
TEST(SlotMasks, TheValidatorNamesMasksThatDifferFromTheList) {
  for (const bool slider : {false, true}) {
    LoadFen(kKiwipete);
    PositionCheck check{};
    ASSERT_EQ(AdoptPosition(&check), nullptr);
    int pawnSlot = 0;
    while (!(pieceList[kWhite][pawnSlot].piece & kPawn)) ++pawnSlot;
    const u16 pawnSlotBit = static_cast<u16>(1u << pawnSlot);
    if (slider) sliderSlots[kWhite] |= pawnSlotBit;
    else nonPawnSlots[kWhite] |= pawnSlotBit;
    const char* fault = PositionFault(check);
    ASSERT_NE(fault, nullptr);
    EXPECT_STREQ(fault, "the slot masks differ from the list");
  }
}

}  // namespace
}  // namespace quintar
