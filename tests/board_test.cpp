// Board set-up, geometry, keys, make/unmake and the move text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::LoadFen;
using test::LoadStartPosition;

// A zero entry marks the end of a target list or ray, which works because index 0 lies on the
// border and can never be a real square.
TEST(Geometry, TargetListsFollowTheDirectionOrder) {
  LoadStartPosition();
  // The two knight targets are packed at the front in direction order, b3 before c2, and the six
  // unused places hold 0, so a reader can stop at the first zero.
  EXPECT_EQ(std::vector<Square>(knightTargets[Sq("a1")], knightTargets[Sq("a1")] + 8),
            (std::vector<Square>{Sq("b3"), Sq("c2"), 0, 0, 0, 0, 0, 0}));
  for (int j = 0; j < 8; ++j) EXPECT_NE(knightTargets[Sq("e4")][j], 0) << j;
  // Direction 0 from a1 runs b2 to h8, seven squares at indexes 0 to 6, so even the longest ray
  // needs an eighth place for its terminator.
  EXPECT_EQ(bishopRays[Sq("a1")][0][0], Sq("b2"));
  EXPECT_EQ(bishopRays[Sq("a1")][0][6], Sq("h8"));
  EXPECT_EQ(bishopRays[Sq("a1")][0][7], 0);
  EXPECT_EQ(bishopRays[Sq("a1")][1][0], 0);
  EXPECT_EQ(rookRays[Sq("h8")][2][0], 0);
  EXPECT_EQ(rookRays[Sq("h8")][3][0], Sq("g8"));
  EXPECT_EQ(rookRays[Sq("h8")][3][6], Sq("a8"));
  EXPECT_EQ(rookRays[Sq("h8")][3][7], 0);
  EXPECT_EQ(pawnPushTargets[kWhite][Sq("e2")][0], Sq("e3"));
  EXPECT_EQ(pawnPushTargets[kWhite][Sq("e2")][1], Sq("e4"));
  // The second push entry is filled from the pawn's starting rank, as e2 gives e4; from e3 it must
  // be 0 or the pawn could step two squares again.
  EXPECT_EQ(pawnPushTargets[kWhite][Sq("e3")][1], 0);
  EXPECT_EQ(pawnPushTargets[kBlack][Sq("e7")][1], Sq("e5"));
  // Slot 0 is the capture towards the h-file and slot 1 the one towards the a-file, for both
  // colours. An edge pawn leaves the missing side at 0 in its own slot, so here the lists are not
  // packed: Black's h7 has 0 first and g6 second.
  EXPECT_EQ(pawnCaptureTargets[kWhite][Sq("a2")][0], Sq("b3"));
  EXPECT_EQ(pawnCaptureTargets[kWhite][Sq("a2")][1], 0);
  EXPECT_EQ(pawnCaptureTargets[kBlack][Sq("h7")][0], 0);
  EXPECT_EQ(pawnCaptureTargets[kBlack][Sq("h7")][1], Sq("g6"));
  EXPECT_EQ(pawnCaptureTargets[kWhite][Sq("e8")][0], 0);
}

// The 64-square index counts up each file in turn, (file - 1) * 8 + (rank - 1): b1 is 8, a2 is 1
// and h8 is 7 * 8 + 7 = 63. Table entries pack moves with these codes, so a one-way mismatch would
// unpack a different move.
TEST(Geometry, CodeTablesAreInverses) {
  LoadStartPosition();
  EXPECT_EQ(squareToIndex64[Sq("h8")], 63);
  EXPECT_EQ(squareToIndex64[Sq("b1")], 8);
  EXPECT_EQ(index64ToSquare[1], Sq("a2"));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(squareToIndex64[index64ToSquare[i]], i);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kindToIndex[indexToKind[i]], i);
  EXPECT_EQ(kindToIndex[0x18], 4);
  // The promotion index drops the colour, since a white queen gives plain 3; the way back yields a
  // bare piece type, to which the unpacking code adds the side to move.
  EXPECT_EQ(promotionToIndex[kWhiteBit | kQueen], 3);
  EXPECT_EQ(promotionToIndex[kKnight], 0);
  EXPECT_EQ(indexToPromotionType[promotionToIndex[kRook]], kRook);
}

// With seed 0 the low word of the first key is the first draw scaled to 32 bits: 0.1708280361 *
// 2^32 is about 733700828. Changing the draw order or the scaling changes every key that follows
// from a given seed.
TEST(HashKeys, GeneratorMatchesTheDrand48Sequence) {
  SeedRandom48(0);
  EXPECT_NEAR(NextRandom48(), 0.1708280361, 1e-10);
  keySeedOverride = 0;
  FillHashKeys();
  EXPECT_EQ(pawnHashTable[kWhite][Sq("a1")].low, 733700828u);
  EXPECT_EQ(pawnHashTable[kWhite][Sq("a1")].high, 3220804480u);
}

// Gathers 6 tables * 2 colours * 64 squares = 768 keys, joined into 64-bit values.
TEST(HashKeys, FilledKeysAreNonZeroAndUnique) {
  keySeedOverride = test::kTestKeySeed;
  FillHashKeys();
  std::vector<u64> all;
  for (const HashKey(*table)[153] : {pawnHashTable, knightHashTable, bishopHashTable, rookHashTable,
                                     queenHashTable, kingHashTable}) {
    for (Color c : {kBlack, kWhite}) {
      for (int rank = 1; rank <= 8; ++rank) {
        for (int file = 1; file <= 8; ++file) {
          const HashKey k = table[c][MakeSquare(file, rank)];
          EXPECT_NE(k.low, 0u);
          EXPECT_NE(k.high, 0u);
          all.push_back((u64{k.high} << 32) | k.low);
        }
      }
    }
  }
  // Sorting puts equal keys next to each other, so one pass over neighbours finds any duplicate.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Plants one shared key and one zero key. Both holders of the shared key are reported, not just
// the later one, and the zero key is reported with the same wording.
TEST(HashKeys, CheckReportsDuplicatesInDrawOrder) {
  keySeedOverride = test::kTestKeySeed;
  FillHashKeys();
  knightHashTable[kBlack][Sq("c5")] = pawnHashTable[kWhite][Sq("a1")];
  castlingHashTable[kBlack][1] = HashKey{0, 0};
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: pawnHashTable[ White ][ a1 ] not unique\n"
            "ERROR: knightHashTable[ Black ][ c5 ] not unique\n"
            "ERROR: castlingHashTable[ Black ][ 1 ] not unique\n");
}

// A bad piece code prints an error but still returns a table that can be indexed; its zero key
// leaves a position key unchanged when XORed in.
TEST(HashKeys, LookupByPieceTypeAndBadCode) {
  LoadStartPosition();
  EXPECT_EQ(GetHashTable(kWhiteBit | kRook, kWhite), rookHashTable[kWhite]);
  EXPECT_EQ(GetHashTable(kKing, kBlack), kingHashTable[kBlack]);
  testing::internal::CaptureStdout();
  const HashKey* none = GetHashTable(kBorder, kWhite);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: wrong piece 128 in GetHashTable\n");
  EXPECT_EQ(none[Sq("e4")].low, 0u);
}

TEST(Position, StartPositionSetUp) {
  LoadStartPosition();
  EXPECT_EQ(pieceCount[kWhite], 16);
  EXPECT_EQ(pieceCount[kBlack], 16);
  // Squares are numbered (rank + 1) * 16 + file, so e1 is 2 * 16 + 5 = 37 and e8 is 9 * 16 + 5 =
  // 149.
  EXPECT_EQ(kingSquare[kWhite], 37);
  EXPECT_EQ(kingSquare[kBlack], 149);
  // 15 is all four castling rights: 1 and 2 for White's short and long side, 4 and 8 for Black's.
  EXPECT_EQ(castlingHistory[0], 15);
  EXPECT_EQ(epSquareHistory[0], kNoEpSquare);
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(sideToMove, kWhite);
  EXPECT_EQ(board[0], kBorder);
  // 32 and 41 are files 0 and 9 of the first rank, the border squares on either side of a1 and h1;
  // 153 is the one just past h8.
  EXPECT_EQ(board[32], kBorder);
  EXPECT_EQ(board[41], kBorder);
  EXPECT_EQ(board[153], kBorder);
  EXPECT_TRUE(PositionIsConsistent());
}

// Starts from an empty board so that no piece list left by an earlier set-up can supply the
// expected order. Pieces fill slots 0 to 7, with the king in slot 7, and pawns follow from slot 8.
TEST(Position, EngineStartPositionKeepsTheListOrder) {
  test::LoadFen("8/8/8/8/8/8/8/8 w - - 0 1");
  SetupStartPosition();
  const char* order = "NNBBRRQKPPPPPPPP";
  for (int i = 0; i < 16; ++i) {
    const Piece p = pieceList[kWhite][i].piece;
    const char letter = (p & kPawn)     ? 'P'
                        : (p & kKnight) ? 'N'
                        : (p & kBishop) ? 'B'
                        : (p & kRook)   ? 'R'
                        : (p & kQueen)  ? 'Q'
                                        : 'K';
    EXPECT_EQ(letter, order[i]) << i;
  }
  EXPECT_EQ(pieceList[kWhite][7].square, kE1);
  EXPECT_EQ(pieceList[kBlack][8].square, Sq("a7"));
  EXPECT_EQ(pstSum[kWhite], 0);
  EXPECT_TRUE(SameKey(hashHistory[0], RecomputeKey(false)));
}

TEST(MakeMove, DoubleStepAndBack) {
  LoadStartPosition();
  BuildEvalTables();
  const HashKey start = hashHistory[0];
  const i16 pstWhite = pstSum[kWhite];
  const Move e2e4 = FindMove("e2e4");
  ASSERT_EQ(e2e4.kind, kindDoubleStep);
  const HashKey k = MakeMove(e2e4);
  // The en passant square is the one passed over, e3: (3 + 1) * 16 + 5 = 69.
  EXPECT_EQ(epSquareHistory[1], 69);
  EXPECT_EQ(lastIrreversibleHistory[1], 1);
  EXPECT_EQ(castlingHistory[1], 15);
  // The expected key is built by hand: the pawn leaves e2 and enters e4, the en passant key of
  // file 5 comes in, and the moved key flips the side. The start position has no en passant key to
  // take out first.
  HashKey expected = start;
  for (const HashKey& x : {pawnHashTable[kWhite][Sq("e2")], pawnHashTable[kWhite][Sq("e4")],
                           enPassantHashTable[5], movedHash}) {
    expected.low ^= x.low;
    expected.high ^= x.high;
  }
  EXPECT_TRUE(SameKey(k, expected));
  EXPECT_STREQ(MoveTextAt(0), " e2-e4 ");
  UnmakeMove();
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(pstSum[kWhite], pstWhite);
  EXPECT_TRUE(SameKey(hashHistory[0], start));
  EXPECT_TRUE(PositionIsConsistent());
  EXPECT_EQ(lastToSquare, 0);
}

// White's king move clears 1 and 2, so 15 becomes 12; Black's a8 rook move then clears 8, leaving
// 4.
TEST(MakeMove, CastlingRightsFollowKingsAndRookCorners) {
  LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MakeMove(FindMove("e1f1"));
  EXPECT_EQ(castlingHistory[1], 12);
  MakeMove(FindMove("a8b8"));
  EXPECT_EQ(castlingHistory[2], 4);
  const HashKey before = hashHistory[2];
  MakeMove(FindMove("f1e1"));  // a second king move clears nothing more
  EXPECT_EQ(castlingHistory[3], 4);
  // No castling key belongs in this list. XOR is its own inverse, so removing a right that is
  // already gone would put its key back and spoil the position key.
  HashKey expected = before;
  for (const HashKey& x :
       {kingHashTable[kWhite][Sq("f1")], kingHashTable[kWhite][Sq("e1")], movedHash}) {
    expected.low ^= x.low;
    expected.high ^= x.high;
  }
  EXPECT_TRUE(SameKey(hashHistory[3], expected));

  LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MakeMove(FindMove("h1h8"));  // capturing the rook takes Black's short right too
  // One move clears two rights, White's short (1) because the rook leaves h1 and Black's short (4)
  // because h8 is taken: 15 - 1 - 4 = 10.
  EXPECT_EQ(castlingHistory[1], 2 | 8);
  EXPECT_TRUE(SameKey(hashHistory[1], RecomputeKey(false)));
}

// A capture fills the freed slot with the last entry and shortens the list. Unmaking appends the
// captured piece at the end instead of swapping back, so a slot number must not be kept across a
// make and unmake.
TEST(MakeMove, CaptureUsesSwapWithLastAndRestoresAtTheEnd) {
  LoadStartPosition();
  // Put a white knight where it captures Black's slot-2 bishop on c8.
  for (const char* m : {"b1c3", "a7a6", "c3d5", "a6a5", "d5b6", "a5a4"}) MakeMove(FindMove(m));
  ASSERT_EQ(pieceList[kBlack][2].square, Sq("c8"));
  const PieceEntry last = pieceList[kBlack][15];
  const i16 blackPst = pstSum[kBlack];
  MakeMove(FindMove("b6c8"));
  EXPECT_EQ(pieceCount[kBlack], 15);
  EXPECT_EQ(pieceList[kBlack][2].square, last.square);
  // The captured side loses the bishop's square value and the capture bonus as well, so unmaking
  // has to give back both.
  EXPECT_EQ(pstSum[kBlack], blackPst - (bishopEvalTable[kBlack][Sq("c8")] + captureBonus));
  UnmakeMove();
  EXPECT_EQ(pieceCount[kBlack], 16);
  EXPECT_EQ(pieceList[kBlack][2].square, last.square);
  EXPECT_EQ(pieceList[kBlack][15].square, Sq("c8"));
  EXPECT_EQ(pstSum[kBlack], blackPst);
  EXPECT_TRUE(PositionIsConsistent());
}

TEST(MakeMove, EnPassantTakesNoCaptureBonus) {
  LoadFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  BuildEvalTables();
  // A non-zero bonus is needed here: if en passant wrongly applied it, Black's sum would be off by
  // 40.
  captureBonus = 40;
  const i16 blackPst = pstSum[kBlack];
  const Move ep = FindMove("e5d6");
  ASSERT_EQ(ep.kind, kindEnPassant | kindCapture);
  MakeMove(ep);
  EXPECT_EQ(board[Sq("d5")], kEmpty);
  EXPECT_EQ(pstSum[kBlack], blackPst - pawnEvalTable[kBlack][Sq("d5")]);
  EXPECT_TRUE(SameKey(hashHistory[1], RecomputeKey(false)));
  UnmakeMove();
  EXPECT_EQ(board[Sq("d5")], kPawn);
  EXPECT_EQ(pstSum[kBlack], blackPst);
}

TEST(MakeMove, CapturePromotionDoesBoth) {
  LoadFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  BuildEvalTables();
  const i32 whiteMaterial = materialSum[kWhite];
  const i32 blackMaterial = materialSum[kBlack];
  const Move m = FindMove("a7b8n");
  ASSERT_EQ(m.kind, kindPromotion | kindCapture);
  MakeMove(m);
  EXPECT_EQ(board[Sq("b8")], kWhiteBit | kKnight);
  // White's material changes by a knight less a pawn while Black loses the rook, so the two halves
  // of the move are checked separately.
  EXPECT_EQ(materialSum[kWhite], whiteMaterial + pieceValue[kKnight] - pieceValue[kPawn]);
  EXPECT_EQ(materialSum[kBlack], blackMaterial - pieceValue[kRook]);
  EXPECT_STREQ(MoveTextAt(0), " a7-b8n");
  EXPECT_TRUE(PositionIsConsistent());
  UnmakeMove();
  EXPECT_EQ(board[Sq("a7")], kWhiteBit | kPawn);
  EXPECT_EQ(board[Sq("b8")], kRook);
  EXPECT_EQ(materialSum[kWhite], whiteMaterial);
  EXPECT_TRUE(PositionIsConsistent());
}

// One position and move with the settings that shape its text: the engine's colour and force mode.
struct TextCase {
  const char* fen;
  const char* move;
  u8 engine;
  int force;
  const char* text;
};

// The capture sign "x" and the castling forms appear when the mover is the engine's colour and
// force mode is off; otherwise the text is plain from-to. Thus e4d5 reads " e4xd5 " for a white
// engine, but " e4-d5 " for a black one or in force mode.
TEST(MoveText, FormsOfTheSevenCharacterText) {
  const TextCase cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kWhite, 0, " e4xd5 "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kBlack, 0, " e4-d5 "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e4d5", kWhite, 1, " e4-d5 "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e1g1", kWhite, 0, "  0-0  "},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "e1g1", kBlack, 0, " e1-g1 "},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", kBlack, 0, " 0-0-0 "},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", kWhite, 0, " e8-c8 "},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", kWhite, 0, " a7-a8q"},
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", kWhite, 0, " g1-f3 "},
      {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", kWhite, 0, " d1xd5 "},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    LoadFen(c.fen);
    engineColor = c.engine;
    forceMode = c.force;
    const Move move = FindMove(c.move);
    // Seven characters and the terminating zero.
    char before[8];
    FormatMoveText(move, before);
    EXPECT_STREQ(before, c.text);
    // A path node's context, taken before the move as the searches take it.
    const MoveTextContext context = CurrentTextContext(move);
    MakeMove(move);
    // Read later (the mover has left its square, the settings changed),
    // the record's text and the node's are still those of the settings at
    // the make.
    engineColor = static_cast<u8>(!c.engine);
    forceMode = !c.force;
    EXPECT_STREQ(MoveTextAt(0), c.text);
    char later[8];
    WriteMoveText(move, context, later);
    EXPECT_STREQ(later, c.text);
  }
  // Force mode is global, so it is switched off again for the tests that follow.
  forceMode = 0;
}

// Replaying the same move at the same ply keeps the existing record, so the text stays " e4-d5 "
// from force mode although a fresh one would read " e4xd5 ". A different move at that ply replaces
// it.
TEST(MoveText, RepeatedRecordKeepsItsText) {
  LoadFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  engineColor = kWhite;
  forceMode = 1;
  const Move m = FindMove("e4d5");
  MakeMove(m);
  UnmakeMove();
  forceMode = 0;
  MakeMove(m);
  EXPECT_STREQ(MoveTextAt(0), " e4-d5 ");
  EXPECT_EQ(recordLength, 1);
  UnmakeMove();
  MakeMove(FindMove("e1e2"));
  EXPECT_STREQ(MoveTextAt(0), " e1-e2 ");
}

// Random games from varied positions: after every move the incremental
// lists, sums and key agree with a recomputation, and unmaking all moves
// gives the starting position back exactly.
TEST(MakeMove, RandomGamesKeepEveryIncrementalValue) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  // The seed runs on from one position to the next, which makes the games differ yet repeat
  // exactly on every run.
  u32 seed = 7;
  for (const char* fen : fens) {
    LoadFen(fen);
    BuildEvalTables();
    // Without capture bonus and castling incentive the incremental sums
    // must equal a recomputation exactly.
    captureBonus = 0;
    castlingIncentive = 0;
    const std::string startFen = PositionToFen();
    // With Black to move at the start, the moved key is present at even plies instead of odd ones,
    // and the recomputation has to know this.
    const bool blackFirst = std::string(fen).find(" b ") != std::string::npos;
    const HashKey startKey = hashHistory[0];
    const i16 startPst[2] = {pstSum[0], pstSum[1]};
    int made = 0;
    for (; made < 120; ++made) {
      Move* list = nullptr;
      u8 count = 0;
      GenerateMoves(&list, &count);
      // With no legal moves the game ends early, and there is no list to free.
      if (count == 0) break;
      // The product wraps at 32 bits, and the choice uses the upper half because the low bits of
      // such a generator repeat quickly. From seed 7 the first value is 3429651764, its upper half
      // 52332, and with 20 moves that picks index 12.
      seed = seed * 1103515245u + 12345u;
      // The move is copied out before its list is freed.
      const Move m = list[(seed >> 16) % count];
      FreeMoveList(list);
      MakeMove(m);
      ASSERT_TRUE(PositionIsConsistent()) << fen << " after " << made;
      ASSERT_TRUE(SameKey(hashHistory[ply], RecomputeKey(blackFirst))) << fen << " after " << made;
      ASSERT_EQ(pstSum[kWhite], RecomputedPst(kWhite));
      ASSERT_EQ(pstSum[kBlack], RecomputedPst(kBlack));
    }
    while (ply > 0) UnmakeMove();
    EXPECT_EQ(PositionToFen(), startFen);
    EXPECT_TRUE(SameKey(hashHistory[0], startKey));
    EXPECT_EQ(pstSum[0], startPst[0]);
    EXPECT_EQ(pstSum[1], startPst[1]);
    // A count above zero would mean that some generated list was not given back.
    EXPECT_EQ(allocatedMoveLists, 0);
  }
}

}  // namespace
}  // namespace quintar
