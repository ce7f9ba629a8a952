// Input moves: the rewrite of the word, prefix matching against the legal
// moves in generation order, promotions, castling and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/moveinput.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct Result {
  std::string output;
  std::string word;  // the word after the rewrite
};

// ParseInputMove on a copy of the word in the current position.
Result Parse(const char* word) {
  static char buffer[kLineSize];
  std::snprintf(buffer, sizeof buffer, "%s", word);
  Result r;
  r.output = test::WithInput("", "", [] { ParseInputMove(buffer); });
  r.word = buffer;
  return r;
}

// The first legal move, in generation order, whose coordinates begin with
// the prefix.
std::string FirstLegalMoveStartingWith(const std::string& prefix) {
  for (const std::string& m : LegalMoves()) {
    if (m.compare(0, prefix.size(), prefix) == 0) return m;
  }
  return "";
}

struct Case {
  const char* name;
  const char* fen;
  int force;
  Color engine;
  const char* word;
  const char* rewritten;
  const char* made;  // coordinates of the move made, "" for none
};

TEST(MoveInput, WordsAreRewrittenAndMatchedAgainstTheLegalMoves) {
  const char* const promotionFen = "8/4P1k1/8/8/8/8/3p2K1/8 w - -";
  const char* const blackPromotionFen = "8/4P1k1/8/8/8/8/3p2K1/8 b - -";
  const char* const castlingFen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -";
  const char* const blackCastlingFen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -";
  const char* const captureFen = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
  const Case cases[] = {
      {"double step", kStart, 0, kBlack, "e2e4", "e2-e4", "e2e4"},
      {"knight", kStart, 0, kBlack, "g1f3", "g1-f3", "g1f3"},
      {"with separator", kStart, 0, kBlack, "e2-e4", "e2-e4", "e2e4"},
      {"no such move", kStart, 0, kBlack, "e2e5", "e2-e5", ""},
      {"letter O castling", kStart, 0, kBlack, "O-O", "O-O", ""},
      {"opponent's capture", captureFen, 0, kBlack, "e4d5", "e4-d5", "e4d5"},
      {"opponent's promotion, no letter", promotionFen, 0, kBlack, "e7e8", "e7-e8", "e7e8q"},
      {"opponent's knight promotion", promotionFen, 0, kBlack, "e7e8n", "e7-e8n", "e7e8n"},
      {"upper-case letter", promotionFen, 0, kBlack, "e7e8N", "e7-e8n", "e7e8n"},
      {"rook promotion", promotionFen, 0, kBlack, "e7e8r", "e7-e8r", "e7e8r"},
      {"bishop promotion", promotionFen, 0, kBlack, "e7e8b", "e7-e8b", "e7e8b"},
      {"queen promotion", promotionFen, 0, kBlack, "e7e8q", "e7-e8q", "e7e8q"},
      {"not a promotion letter", promotionFen, 0, kBlack, "e7e8k", "e7-e8", "e7e8q"},
      {"opponent castles short", castlingFen, 0, kBlack, "e1g1", "e1-g1", "e1g1"},
      {"opponent castles long", castlingFen, 0, kBlack, "e1c1", "e1-c1", "e1c1"},
      {"force, White to move, castling", castlingFen, 1, kBlack, "e1g1", "e1-g1", "e1g1"},
      {"force, separator rewritten", kStart, 1, kBlack, "e2-e4", "e2--e", ""},
      {"force, Black short castling", blackCastlingFen, 1, kBlack, "e8g8", "0-0", "e8g8"},
      {"force, Black long castling", blackCastlingFen, 1, kBlack, "e8c8", "0-0-0", "e8c8"},
      {"force, Black promotion", blackPromotionFen, 1, kBlack, "d2d1q", "d2-d1q", "d2d1q"},
      {"force, Black knight promotion", blackPromotionFen, 1, kBlack, "d2d1N", "d2-d1n", "d2d1n"},
      {"force, Black promotion without letter", blackPromotionFen, 1, kBlack, "d2d1", "d2-d1",
       "d2d1q"},
      {"force, Black ordinary move", kStart, 1, kBlack, "a2a3", "a2-a3", "a2a3"},
      // The whole castling text must match: short castling blocked by the
      // bishop on f8 is not taken for the long one.
      {"force, Black short castling blocked", "r3kb1r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -", 1,
       kBlack, "e8g8", "0-0", ""},
      {"force, White's king squares with Black to move", blackCastlingFen, 1, kBlack, "e1g1",
       "e1-g1", ""},
      {"force, Black's king squares with White to move", castlingFen, 1, kWhite, "e8g8", "e8-g8",
       ""},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    test::LoadFen(c.fen);
    forceMode = c.force;
    engineColor = c.engine;
    const std::string before = PositionToFen();
    const Result r = Parse(c.word);
    EXPECT_EQ(r.word, c.rewritten) << c.name;
    if (*c.made) {
      EXPECT_EQ(r.output, "") << c.name;
      ASSERT_EQ(ply, 1) << c.name;
      EXPECT_EQ(Coordinates(moveHistory[0]), c.made) << c.name;
      EXPECT_EQ(moveCount, 1) << c.name;
    } else {
      // The refusal's text is checked by the test below.
      EXPECT_NE(r.output, "") << c.name;
      EXPECT_EQ(ply, 0) << c.name;
      EXPECT_EQ(moveCount, 0) << c.name;
      EXPECT_EQ(PositionToFen(), before) << c.name;
    }
  }
}

// A move in coordinate notation that the engine cannot make gets the
// protocol's reply with the word as the GUI sent it (the GUI then sees the
// desync); other words keep the ambiguous-move error.
TEST(MoveInput, MovesThatCannotBeMadeAreAnsweredIllegalMove) {
  struct Refusal {
    const char* fen;
    int force;
    const char* word;
    const char* reply;
  };
  const char* const mated = "7k/6Q1/6K1/8/8/8/8/8 b - -";
  const Refusal cases[] = {
      {kStart, 0, "e2e5", "Illegal move: e2e5\n"},
      {kStart, 0, "e7e5", "Illegal move: e7e5\n"},  // the other side's move
      {kStart, 0, "e2-e5", "Illegal move: e2-e5\n"},
      {kStart, 0, "a7a8q", "Illegal move: a7a8q\n"},
      {kStart, 1, "d2d5", "Illegal move: d2d5\n"},
      {"4k3/8/8/8/8/8/8/4K2R w - -", 1, "e1g1", "Illegal move: e1g1\n"},  // no right
      {mated, 0, "h8g8", "Illegal move: h8g8\n"},
      {kStart, 0, "O-O", "Error (ambiguous move): O-O\n"},
      {kStart, 0, "abc", "Error (ambiguous move): ab-c\n"},  // the rewritten word
      // A position without its kings takes no move at all; the GUI's move
      // is not called illegal there.
      {"8/8/8/8/8/8/4P3/8 w - -", 0, "e2e4", "Error (position not playable): e2e4\n"},
  };
  for (const Refusal& c : cases) {
    test::ResetEngineState();
    ASSERT_TRUE(SetupFromFen(c.fen)) << c.fen;
    forceMode = c.force;
    engineColor = sideToMove == kWhite ? kBlack : kWhite;
    const std::string before = PositionToFen();
    EXPECT_EQ(Parse(c.word).output, c.reply) << c.word;
    EXPECT_EQ(PositionToFen(), before) << c.word;
    EXPECT_EQ(moveCount, 0) << c.word;
  }
}

// xboard's "a2a3" before "edit" in force mode means Black to move; where it
// is no move the engine can make, it still gives Black the move, silently.
TEST(MoveInput, A2A3InForceModeThatIsNoMoveGivesBlackTheMove) {
  struct Idiom {
    const char* fen;
    int force;
    const char* reply;
    Color toMove;
  };
  const Idiom cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq -", 1, "", kBlack},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 1, "", kBlack},                      // no pawn on a2
      {"8/8/8/8/8/8/P7/8 w - -", 1, "", kBlack},                         // no kings: not playable
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "Illegal move: a2a3\n", kWhite},  // a game move
  };
  for (const Idiom& c : cases) {
    test::ResetEngineState();
    ASSERT_TRUE(SetupFromFen(c.fen)) << c.fen;
    forceMode = c.force;
    EXPECT_EQ(Parse("a2a3").output, c.reply) << c.fen;
    EXPECT_EQ(sideToMove, c.toMove) << c.fen;
    EXPECT_EQ(moveCount, 0) << c.fen;
  }
}

TEST(MoveInput, ShortWordsMakeTheFirstMoveTheyArePrefixesOf) {
  struct Short {
    const char* word;
    const char* rewritten;
    const char* prefix;
  };
  const Short cases[] = {{"e2", "e2-", "e2"}, {"e", "e", "e"}, {"g1f", "g1-f", "g1f"}};
  for (const Short& c : cases) {
    test::ResetEngineState();
    test::LoadStartPosition();
    const std::string expected = FirstLegalMoveStartingWith(c.prefix);
    ASSERT_FALSE(expected.empty());
    const Result r = Parse(c.word);
    EXPECT_EQ(r.word, c.rewritten);
    ASSERT_EQ(ply, 1) << c.word;
    EXPECT_EQ(Coordinates(moveHistory[0]), expected) << c.word;
  }
}

TEST(MoveInput, WithoutLegalMovesEveryWordIsRefused) {
  test::ResetEngineState();
  test::LoadFen("7k/6Q1/6K1/8/8/8/8/8 b - -");  // Black is mated
  engineColor = kWhite;
  for (const char* word : {"h8g8", "h8h7", "a1a2"}) {
    const Result r = Parse(word);
    EXPECT_EQ(r.output, "Illegal move: " + std::string(word) + "\n");
  }
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(allocatedMoveLists, 0);
}

TEST(MoveInput, AnEmptyWordIsSilentOnlyOnceAfterANewGame) {
  test::ResetEngineState();
  test::LoadStartPosition();
  newGameFlag = 1;
  EXPECT_EQ(Parse("").output, "");
  EXPECT_EQ(newGameFlag, 0);
  EXPECT_EQ(Parse("").output, "Error: (move required)\n");
  // A line of blanks reaches the parser as an empty word.
  EXPECT_EQ(test::WithInput("   \n", "", [] { HandleInputLine(); }),
            "\n> Error: (move required)\n");
}

TEST(MoveInput, TheMoveListIsReleased) {
  test::ResetEngineState();
  test::LoadStartPosition();
  Parse("e2e4");
  Parse("e7e9");
  EXPECT_EQ(allocatedMoveLists, 0);
}

TEST(MoveInput, AGameThatFillsTheStacksTakesNoFurtherMove) {
  test::ResetEngineState();
  test::LoadStartPosition();
  const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  while (ply < kMaxGamePly - 1) MakeMove(FindMove(shuffle[ply % 4]));
  ASSERT_EQ(ply, kMaxGamePly - 1);
  // The last ply that fits is still taken.
  EXPECT_EQ(Parse(shuffle[ply % 4]).output, "");
  ASSERT_EQ(ply, kMaxGamePly);
  const Result r = Parse(shuffle[ply % 4]);
  EXPECT_EQ(r.output, "Error (game too long): " + std::string(shuffle[kMaxGamePly % 4]) + "\n");
  EXPECT_EQ(ply, kMaxGamePly);
  EXPECT_EQ(allocatedMoveLists, 0);
}

}  // namespace
}  // namespace quintar
