// Check and pin analysis, the move generators and their fixed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/quiescegen.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/support.h"
#include "tools/perftcount.h"

namespace quintar {
namespace {

using test::LoadFen;
using Moves = std::vector<std::string>;

// The caller must have the position loaded. The list is copied into coordinate strings before it
// is freed, so tests can compare results without owning a block.
Moves QuiescenceMoves() {
  // GenerateQuiescenceMoves relies on the check and pin data already describing the current
  // position, so the helper refreshes it; a test that loads a new position and comes here never
  // sees the pins of the previous one.
  FindChecksAndPins();  // the evaluation leaves this in place in a search
  Move* list = nullptr;
  u8 count = 0;
  GenerateQuiescenceMoves(&list, &count);
  Moves moves;
  for (int i = 0; i < count; ++i) moves.push_back(Coordinates(list[i]));
  // With no moves there is no block and list is still null, so freeing is tied to the count.
  if (count > 0) FreeMoveList(list);
  return moves;
}

bool Contains(const Moves& moves, const std::string& m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

TEST(ChecksAndPins, PinsAndCheckers) {
  test::LoadStartPosition();
  FindChecksAndPins();
  EXPECT_EQ(timesInCheck, 0);
  // The start position fills all 16 entries of White's piece list, so each index names a real
  // square.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pinDirection[pieceList[kWhite][i].square], 0);

  LoadFen("4k3/8/8/8/7b/8/5N2/4K3 w - - 0 1");
  FindChecksAndPins();
  // The knight on f2 stands between the bishop on h4 and the king on e1. The pin is stored as the
  // step along that diagonal, 17, and zero means unpinned. No knight move stays on a line, so the
  // loop below expects none from f2.
  EXPECT_EQ(pinDirection[Sq("f2")], 17);
  for (const std::string& m : LegalMoves()) EXPECT_NE(m.substr(0, 2), "f2");

  // Two own pieces in a row shield each other.
  LoadFen("4q2k/8/8/8/4B3/8/4R3/4K3 w - - 0 1");
  FindChecksAndPins();
  EXPECT_EQ(pinDirection[Sq("e2")], 0);
  EXPECT_EQ(pinDirection[Sq("e4")], 0);

  // Discovered double check: rook along the file, knight next.
  LoadFen("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1");
  FindChecksAndPins();
  // The order of the checkers is pinned too: the sliding rook comes first with its file step of
  // 16, then the knight. A direction of 0 marks a check that has no squares in between to block,
  // which holds for the knight here and the pawn below.
  EXPECT_EQ(timesInCheck, 2);
  EXPECT_EQ(checkers[0].square, Sq("e8"));
  EXPECT_EQ(checkers[0].direction, 16);
  EXPECT_EQ(checkers[1].square, Sq("d3"));
  EXPECT_EQ(checkers[1].direction, 0);

  LoadFen("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
  FindChecksAndPins();
  EXPECT_EQ(timesInCheck, 1);
  EXPECT_EQ(checkers[0].square, Sq("d2"));
  EXPECT_EQ(checkers[0].direction, 0);
}

// The king on e2 hides e1 from the rook on e8, so a plain attack test calls e1 free. A king step
// along the checking line is judged correctly only with the king off its old square.
TEST(ChecksAndPins, SquareBehindTheKingIsAttackedOnlyWithTheKingLifted) {
  LoadFen("4r2k/8/8/8/8/8/4K3/8 w - - 0 1");
  EXPECT_FALSE(IsSquareAttacked(Sq("e1"), kBlack));
  board[Sq("e2")] = kEmpty;
  EXPECT_TRUE(IsSquareAttacked(Sq("e1"), kBlack));
  // The board is global and was edited by hand, so the king has to be back before LegalMoves reads
  // the position.
  board[Sq("e2")] = kWhiteBit | kKing;
  EXPECT_FALSE(Contains(LegalMoves(), "e2e1"));
}

TEST(ChecksAndPins, FirstPieceOnRayStopsAtTheRayEnd) {
  LoadFen("k7/8/8/8/R3K2r/8/8/8 w - - 0 1");
  RayHit hit{0, 0};
  // From e4 the ray runs f4, g4, h4. The rook stands on its last square, so a scan ending one
  // square early would miss it.
  ASSERT_TRUE(FirstPieceOnRay(14, rookRays[Sq("e4")][2], &hit));
  EXPECT_EQ(hit.square, Sq("h4"));
  // A black piece is stored as its bare type, while a white one also carries kWhiteBit, as in the
  // king put back in the test above.
  EXPECT_EQ(hit.piece, kRook);
  EXPECT_FALSE(FirstPieceOnRay(14, rookRays[Sq("e4")][0], &hit));
  EXPECT_FALSE(FirstPieceOnRay(2, rookRays[Sq("e4")][3], &hit));
}

TEST(Generation, StartPositionOrder) {
  test::LoadStartPosition();
  // Knights come before pawns, and each pawn lists its single step before its double step, from
  // the a-file to the h-file. The vectors are compared element by element, so a reordering fails
  // even if the set of moves is unchanged.
  EXPECT_EQ(LegalMoves(), (Moves{"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3",
                                 "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                 "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
}

TEST(Generation, OrderOfPromotionsAndPieces) {
  LoadFen("5r1k/4P3/8/8/8/8/8/4K3 w - - 0 1");
  // Promotion pieces come in the order queen, knight, rook, bishop, with the step to e8 before the
  // capture on f8. The king lists straight steps before diagonal ones; f1 and f2 are missing
  // because the rook on f8 covers the file.
  EXPECT_EQ(LegalMoves(), (Moves{"e7e8q", "e7e8n", "e7e8r", "e7e8b", "e7f8q", "e7f8n", "e7f8r",
                                 "e7f8b", "e1e2", "e1d1", "e1d2"}));
  // A queen lists its diagonal moves before its straight ones.
  LoadFen("k7/8/8/8/8/8/1p6/Q6K w - - 0 1");
  EXPECT_EQ(LegalMoves(),
            (Moves{"a1b2", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1",
                   "a1d1", "a1e1", "a1f1", "a1g1", "h1h2", "h1g1", "h1g2"}));
}

// Also used for the castling table below. The move must be spelled exactly as LegalMoves gives it,
// and legal says whether it has to appear there.
struct EnPassantCase {
  const char* fen;
  const char* move;
  bool legal;
};

TEST(Generation, EnPassantLegality) {
  // En passant empties two squares at once, so an ordinary pin test is not enough. In the second
  // row e5d6 removes the pawn on d5, which opens f7-e6-d5-c4-b3 from the bishop to the king,
  // although the capturing pawn was never on that line.
  const EnPassantCase cases[] = {
      {"8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", "d5e6", false},    // rank pin through both pawns
      {"8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1", "e5d6", false},  // captured pawn shielded a diagonal
      {"8/5n2/8/3pP3/8/1K6/8/7k w - d6 0 1", "e5d6", true},   // a knight pins nothing
      {"8/2b5/8/3pP3/8/6K1/8/7k w - d6 0 1", "e5d6", true},   // stays on its pin line
      {"8/2b5/8/4Pp2/8/6K1/8/7k w - f6 0 1", "e5f6", false},  // leaves its pin line
      {"8/8/8/8/3pP3/8/8/K2k3r b - e3 0 1", "d4e3", true},
  };
  for (const EnPassantCase& c : cases) {
    LoadFen(c.fen);
    EXPECT_EQ(Contains(LegalMoves(), c.move), c.legal) << c.fen;
  }
}

TEST(Generation, CastlingConditions) {
  // The king's start, crossing and target squares must not be attacked, and every square between
  // king and rook must be empty. For the long side b1 counts for the second rule but not the
  // first, because the king never passes over it.
  const EnPassantCase cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},   // only b1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},  // c1 attacked
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},   // b1 occupied
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", false},    // no right
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},  // f1 attacked
      {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", "e1g1", false},   // in check (rights kept by hand)
  };
  for (const EnPassantCase& c : cases) {
    LoadFen(c.fen);
    EXPECT_EQ(Contains(LegalMoves(), c.move), c.legal) << c.fen;
  }
}

TEST(Generation, PinnedPiecesMoveOnlyAlongThePin) {
  LoadFen("4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1");
  Moves moves = LegalMoves();
  // Taking the pinning rook and stepping towards it both keep the e-file closed, while e2d2 opens
  // it. The rook on f2 below is pinned on a diagonal, where a rook has no move at all.
  EXPECT_TRUE(Contains(moves, "e2e8"));
  EXPECT_TRUE(Contains(moves, "e2e5"));
  EXPECT_FALSE(Contains(moves, "e2d2"));
  LoadFen("7k/8/8/8/7b/8/5R2/4K3 w - - 0 1");
  for (const std::string& m : LegalMoves()) EXPECT_NE(m.substr(0, 2), "f2");
}

TEST(Evasions, OrderAndKinds) {
  // Rook check along the file: captures, blocks from the king outward
  // (pawn double step included), then king steps.
  LoadFen("R3r2k/8/8/8/8/8/2N5/4K2B w - - 0 1");
  // The knight's block on e3 precedes the bishop's on e4 because e3 is nearer the king. The step
  // e1e2 is absent since it stays on the rook's file.
  EXPECT_EQ(LegalMoves(), (Moves{"a8e8", "c2e3", "h1e4", "e1f1", "e1d1", "e1f2", "e1d2"}));
  LoadFen("4r2k/8/8/8/8/5N2/3P4/4K3 w - - 0 1");
  const Move block = FindMove("f3e5");
  EXPECT_EQ(block.kind, kindQuiet);

  // Blocking on the fourth rank by a double step.
  LoadFen("7k/8/8/8/K6r/8/1P6/8 w - - 0 1");
  // The evasion path must still mark this block as a double step and not as a quiet move.
  EXPECT_EQ(FindMove("b2b4").kind, kindDoubleStep);

  // Knight check: no interpositions; double check: king moves only.
  LoadFen("4k3/8/8/8/8/3n4/2B5/4K3 w - - 0 1");
  for (const std::string& m : LegalMoves()) EXPECT_TRUE(m == "c2d3" || m.substr(0, 2) == "e1") << m;
  LoadFen("4r2k/8/8/8/8/3n4/2B5/4K3 w - - 0 1");
  // Taking the knight with c2d3 answered the single check above, but here it would leave the
  // rook's check standing.
  for (const std::string& m : LegalMoves()) EXPECT_EQ(m.substr(0, 2), "e1") << m;

  // The double-stepped checking pawn captured en passant.
  LoadFen("8/8/8/3pP3/4K3/8/8/7k w - d6 0 1");
  // The capture lands on d6 while the checking pawn stands on d5, so looking just for moves that
  // end on the checker's square would miss it. The captured piece is recorded as a pawn although
  // d6 is empty.
  const Move ep = FindMove("e5d6");
  EXPECT_EQ(ep.kind, kindEnPassant | kindCapture);
  EXPECT_EQ(ep.captured, kPawn);
  // Blocking on the last rank promotes.
  LoadFen("r6K/1P6/8/8/8/8/8/7k w - - 0 1");
  // Under check the capture on a8 comes before the block on b8, the reverse of the order outside
  // check, where the step to the last rank is listed first.
  EXPECT_EQ(LegalMoves(), (Moves{"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r",
                                 "b7b8b", "h8h7", "h8g7"}));
}

TEST(Quiescence, CapturesAndStepPromotionsOnly) {
  LoadFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  // Outside check the quiet king moves are left out, but a promotion without capture stays in.
  EXPECT_EQ(QuiescenceMoves(),
            (Moves{"b7b8q", "b7b8n", "b7b8r", "b7b8b", "b7a8q", "b7a8n", "b7a8r", "b7a8b"}));
  test::LoadStartPosition();
  EXPECT_TRUE(QuiescenceMoves().empty());
  EXPECT_EQ(allocatedMoveLists, 0);
  // The king takes only an undefended piece.
  LoadFen("4k3/8/8/8/8/2b5/3n4/4K3 w - - 0 1");
  // The bishop on c3 defends d2, so the king may not take the knight; without the bishop, below,
  // the same capture is listed.
  EXPECT_TRUE(QuiescenceMoves().empty());
  LoadFen("4k3/8/8/8/8/8/3n4/4K3 w - - 0 1");
  EXPECT_EQ(QuiescenceMoves(), (Moves{"e1d2"}));
  // A bishop pinned on a file captures nothing; on a diagonal it may take
  // the pinner.
  LoadFen("4r2k/8/8/8/8/8/4B3/3pK3 w - - 0 1");
  EXPECT_FALSE(Contains(QuiescenceMoves(), "e2d1"));
  LoadFen("7k/8/8/8/7b/8/5B2/4K3 w - - 0 1");
  EXPECT_EQ(QuiescenceMoves(), (Moves{"f2h4"}));
}

// In check, quiet replies such as e1f1 must stay in the quiescence list as well. The comparison
// covers order as well as content.
TEST(Quiescence, InCheckEqualsTheFullGenerator) {
  for (const char* fen :
       {"R3r2k/8/8/8/8/8/2N5/4K2B w - - 0 1", "4r2k/8/8/8/8/3n4/2B5/4K3 w - - 0 1",
        "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1"}) {
    LoadFen(fen);
    const Moves full = LegalMoves();
    EXPECT_EQ(QuiescenceMoves(), full) << fen;
  }
}

TEST(Generation, MoreThanTwoCheckersIsRefused) {
  LoadFen("4k3/8/8/8/8/3n1n2/8/r3K3 w - - 0 1");
  testing::internal::CaptureStdout();
  const u32 calls = generatorCalls;
  const Moves moves = LegalMoves();
  // The rook on a1 and both knights attack e1, giving three checkers. The generator prints the
  // error and returns no moves, and generatorCalls stays put, so a refused call is not counted.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (times in check): 3\n");
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(generatorCalls, calls);
}

TEST(Generation, TheLargestKnownMoveCountFitsTheList) {
  LoadFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  // The move count is a u8, which holds up to 255, so 218 still fits.
  EXPECT_EQ(LegalMoves().size(), 218u);
  // 99 replies spread over 218 moves means that at least 119 of those moves leave Black without a
  // reply.
  EXPECT_EQ(PerftCount(2), 99u);
}

TEST(MoveLists, CountersFollowEveryBlock) {
  test::LoadStartPosition();
  Move* list = nullptr;
  u8 count = 0;
  // The two running totals are compared with their earlier values, since they carry over from
  // other tests; allocatedMoveLists counts live blocks and must return to zero.
  const u32 calls = generatorCalls;
  const u32 generated = movesGenerated;
  GenerateMoves(&list, &count);
  EXPECT_EQ(allocatedMoveLists, 1);
  EXPECT_EQ(generatorCalls, calls + 1);
  EXPECT_EQ(movesGenerated, generated + 20);
  FreeMoveList(list);
  EXPECT_EQ(allocatedMoveLists, 0);
  // No legal move: no block, the caller's pointer untouched.
  LoadFen("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1");
  // The address of count serves as a recognisable non-null marker. It is never dereferenced or
  // freed, just compared after the call.
  Move* untouched = reinterpret_cast<Move*>(&count);
  GenerateMoves(&untouched, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(untouched, reinterpret_cast<Move*>(&count));
  EXPECT_EQ(allocatedMoveLists, 0);
}

TEST(MoveLists, PathCellsAndFreeing) {
  test::LoadStartPosition();
  const Move m = FindMove("e2e4");
  // Builds a list of n nodes by pushing each at the front. Every node holds the same move, so the
  // reversed order cannot show in the output. For n = 0 the head stays null, and PrintPath and
  // FreePath both have to accept that.
  auto chain = [&](int n) {
    MoveNode* head = nullptr;
    for (int i = 0; i < n; ++i) {
      MoveNode* node = NewPathMove(m);
      node->next = head;
      head = node;
    }
    return head;
  };
  // A cell is 8 characters wide and a row holds six. An unfinished row is padded with blank cells,
  // and further rows start with a newline and 21 spaces: 13 moves give 6, 6 and 1 plus five
  // blanks. A full last row adds no newline.
  const std::string cell = " e2-e4  ";
  const std::string blank(8, ' ');
  const std::string indent = "\n" + std::string(21, ' ');
  struct Case {
    int n;
    std::string text;
  };
  std::string six, five;
  for (int i = 0; i < 6; ++i) six += cell;
  for (int i = 0; i < 5; ++i) five += blank;
  const Case cases[] = {
      {0, ""},
      {1, cell + five},
      {6, six},
      {7, six + indent + cell + five},
      {13, six + indent + six + indent + cell + five},
  };
  for (const Case& c : cases) {
    const u16 before = allocatedPathMoves;
    MoveNode* head = chain(c.n);
    EXPECT_EQ(allocatedPathMoves, before + c.n);
    testing::internal::CaptureStdout();
    PrintPath(head);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.n;
    // PrintPath leaves the nodes allocated, so the chain is released here and the counter must
    // fall back to its value before the case.
    FreePath(head);
    EXPECT_EQ(allocatedPathMoves, before);
  }
}

}  // namespace
}  // namespace quintar
