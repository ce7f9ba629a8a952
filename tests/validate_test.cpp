// The position validator: it accepts every position the move maker
// reaches, with the capture bonus and the castling incentive on, and names
// each kind of corruption.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/validate.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::LoadFen;

// Positions with every kind of move: castling both ways, en passant,
// promotions with and without capture.
const char* const kGameFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

// Random games (castling whenever possible) with the capture bonus and the
// castling incentive at their playing values: after every make and unmake the validator finds
// nothing, every unmake gives back the sums and key seen at that ply on the way down, and the start
// position returns exactly.
// Both ways of taking moves back (step by step, and the search's restoring
// of the sums) give every earlier state back.
TEST(MakeMove, RoundTripWithCaptureBonusAndCastlingIncentive) {
  constexpr int kMoves = 160;
  for (const bool searchUnmake : {false, true}) {
    u32 seed = 11;
    for (const char* fen : kGameFens) {
      SCOPED_TRACE(searchUnmake ? "UnmakeSearchMove" : "UnmakeMove");
      LoadFen(fen);
      BuildEvalTables();
      SetCaptureBonus(40);
      SetCastlingIncentive(80);
      PositionCheck check{};
      ASSERT_EQ(AdoptPosition(&check), nullptr) << fen;
      const std::string startFen = PositionToFen();

      struct Seen {
        i16 pst[2];
        i32 material[2];
        HashKey key;
      } seen[kMoves + 1];
      int castles = 0, captures = 0;
      int made = 0;
      for (;; ++made) {
        seen[made] =
            Seen{{pstSum[0], pstSum[1]}, {materialSum[0], materialSum[1]}, hashHistory[ply]};
        if (made == kMoves) break;
        Move* list = nullptr;
        u8 count = 0;
        GenerateMoves(&list, &count);
        if (count == 0) break;
        seed = seed * 1103515245u + 12345u;
        Move m = list[(seed >> 16) % count];
        // Castle whenever the side can: the incentive is half of what is tested.
        for (int i = 0; i < count; ++i) {
          if (list[i].kind & (kindCastleShort | kindCastleLong)) m = list[i];
        }
        FreeMoveList(list);
        castles += (m.kind & (kindCastleShort | kindCastleLong)) != 0;
        captures += (m.kind & kindCapture) && !(m.kind & kindEnPassant);
        MakeMove(m);
        NoteMoveMade(&check);
        const char* fault = PositionFault(check);
        ASSERT_EQ(fault, nullptr) << fen << " after " << made + 1 << ": " << fault;
      }
      for (int p = made; p > 0; --p) {
        if (searchUnmake) UnmakeSearchMove();
        else UnmakeMove();
        NoteMoveUnmade(&check);
        const char* fault = PositionFault(check);
        ASSERT_EQ(fault, nullptr) << fen << " unmade to " << p - 1 << ": " << fault;
        const Seen& s = seen[p - 1];
        ASSERT_EQ(pstSum[kBlack], s.pst[kBlack]) << fen << " ply " << p - 1;
        ASSERT_EQ(pstSum[kWhite], s.pst[kWhite]) << fen << " ply " << p - 1;
        ASSERT_EQ(materialSum[kBlack], s.material[kBlack]) << fen << " ply " << p - 1;
        ASSERT_EQ(materialSum[kWhite], s.material[kWhite]) << fen << " ply " << p - 1;
        ASSERT_TRUE(SameKey(hashHistory[ply], s.key)) << fen << " ply " << p - 1;
      }
      EXPECT_EQ(PositionToFen(), startFen);
      EXPECT_EQ(allocatedMoveLists, 0);
      // The games must have exercised what the adjustments are about.
      EXPECT_GT(captures, 0) << fen;
      if (std::strstr(fen, "KQkq")) {
        EXPECT_GT(castles, 0) << fen;
      }
    }
  }
}

// One corruption of an otherwise sound position, and the fault it must
// produce.
struct CorruptionCase {
  const char* name;
  void (*corrupt)();
  const char* fault;
};

std::ostream& operator<<(std::ostream& out, const CorruptionCase& c) { return out << c.name; }

const CorruptionCase kCorruptions[] = {
    {"border_cell", [] { board[0] = kEmpty; }, "a border cell is not 0x80"},
    {"unknown_code", [] { board[Sq("a4")] = kWhiteBit | kPawn | kKnight; },
     "a square holds no piece code"},
    {"stray_piece", [] { board[Sq("a4")] = kKnight; },
     "pieceCount differs from the pieces on the board"},
    {"list_square",
     [] {
       board[Sq("a4")] = board[Sq("c3")];
       board[Sq("c3")] = kEmpty;
     },
     "a list entry differs from the board"},
    {"index", [] { pieceIndex[Sq("c3")] = static_cast<u8>(pieceIndex[Sq("c3")] + 1); },
     "pieceIndex does not match the list"},
    {"king_square", [] { kingSquare[kBlack] = Sq("d8"); }, "kingSquare does not hold the king"},
    {"material", [] { materialSum[kWhite] += 1; },
     "materialSum differs from the recomputed material"},
    {"piece_square_sum", [] { pstSum[kBlack] = static_cast<i16>(pstSum[kBlack] - 1); },
     "pstSum differs from the recomputed piece-square sum"},
    {"key", [] { hashHistory[ply].high ^= 1; }, "the key differs from the recomputed key"},
    {"moved_key",
     [] {
       hashHistory[ply].low ^= movedHash.low;
       hashHistory[ply].high ^= movedHash.high;
     },
     "the key differs from the recomputed key"},
    {"right_without_rook",
     [] {
       // The rook leaves h8 but the right stays (with its key).
       MakeMove(FindMove("h8g8"));
       castlingHistory[ply] |= kBlackShortRight;
       hashHistory[ply].low ^= castlingHashTable[kBlack][0].low;
       hashHistory[ply].high ^= castlingHashTable[kBlack][0].high;
     },
     "a castling right without its king and rook at home"},
    {"en_passant_square", [] { epSquareHistory[ply] = Sq("a6"); },
     "no Black pawn in front of the en-passant square"},
    {"last_destination", [] { lastToSquare = Sq("e4"); },
     "lastToSquare is not the last move's destination"},
    {"record_length", [] { recordLength = static_cast<u16>(ply - 1); }, "recordLength below ply"},
};

class Validator : public testing::TestWithParam<CorruptionCase> {};

TEST_P(Validator, NamesTheCorruption) {
  const CorruptionCase& c = GetParam();
  LoadFen("r3k2r/pppq1ppp/2n2n2/3pp3/4P3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  BuildEvalTables();
  PositionCheck check{};
  ASSERT_EQ(AdoptPosition(&check), nullptr);
  // A move first, so that the record and the key carry one move.
  MakeMove(FindMove("a2a3"));
  NoteMoveMade(&check);
  ASSERT_EQ(PositionFault(check), nullptr);
  UnmakeMove();
  NoteMoveUnmade(&check);
  ASSERT_EQ(PositionFault(check), nullptr);
  MakeMove(FindMove("a2a3"));
  NoteMoveMade(&check);
  const u16 plyBefore = ply;
  c.corrupt();
  if (ply != plyBefore) NoteMoveMade(&check);
  const char* fault = PositionFault(check);
  ASSERT_NE(fault, nullptr);
  EXPECT_STREQ(fault, c.fault);
}

std::string CorruptionName(const testing::TestParamInfo<CorruptionCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Corruptions, Validator, testing::ValuesIn(kCorruptions), CorruptionName);

// A FEN with Black to move carries movedHash in its key; the check learns
// that at the set-up and follows it through the moves.
TEST(Validator, LearnsTheKeyParityOfTheSetUp) {
  for (const char* fen : {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1"}) {
    LoadFen(fen);
    PositionCheck check{};
    ASSERT_EQ(AdoptPosition(&check), nullptr) << fen;
    EXPECT_EQ(check.movedKey, sideToMove == kBlack) << fen;
    MakeMove(FindMove(sideToMove == kWhite ? "e1d1" : "e8d8"));
    NoteMoveMade(&check);
    EXPECT_EQ(PositionFault(check), nullptr) << fen;
  }
}

#ifdef QUINTAR_ASSERT
// In the assertion build the move maker checks every move it makes: a
// corrupted sum ends the process at the next make (the fault is printed on
// standard output, so only the signal is tested here).
TEST(ValidatorDeathTest, TheMoveMakerStopsOnACorruptedPosition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LoadFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  const Move move = FindMove("e2e4");
  MakeMove(move);
  UnmakeMove();
  EXPECT_EXIT(
      {
        materialSum[kWhite] += 1;
        MakeMove(move);
        std::exit(0);
      },
      testing::KilledBySignal(SIGABRT), "");
}
#endif

}  // namespace
}  // namespace quintar
