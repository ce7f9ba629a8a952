// Plain coordinate moves: the formatter, the quintar.ini switch, and the
// engine's output with it on and off.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/coordinatemove.h"
#include "board/movegen.h"
#include "engine/config.h"
#include "engine/enginemove.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

// The generated move from `from` to `to` with this promotion piece kind (0
// for none), found by its squares rather than by any text.
Move GeneratedMove(const char* from, const char* to, Piece promotion) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  Move found{0, 0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const Move& m = list[i];
    if (m.from == Sq(from) && m.to == Sq(to) && (m.promotion & ~kWhiteBit) == promotion) {
      found = m;
    }
  }
  if (count > 0) FreeMoveList(list);
  EXPECT_NE(found.from, 0) << "no generated move " << from << to;
  return found;
}

TEST(PlainMoves, CoordinatesOfEveryKindOfMove) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    Piece promotion;
    const char* text;
  };
  const char* kCastling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* kBlackCastling = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* kPromotion = "1n2k3/P7/8/8/8/8/7p/4K1N1 w - - 0 1";
  const char* kBlackPromotion = "1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1";
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1", "f3", 0, "g1f3"},
      {kCastling, "e1", "g1", 0, "e1g1"},
      {kCastling, "e1", "c1", 0, "e1c1"},
      {kBlackCastling, "e8", "g8", 0, "e8g8"},
      {kBlackCastling, "e8", "c8", 0, "e8c8"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, "e5d6"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4", "d3", 0, "e4d3"},
      {kPromotion, "a7", "a8", kQueen, "a7a8q"},
      {kPromotion, "a7", "b8", kRook, "a7b8r"},
      {kPromotion, "a7", "a8", kBishop, "a7a8b"},
      {kPromotion, "a7", "b8", kKnight, "a7b8n"},
      {kBlackPromotion, "h2", "h1", kQueen, "h2h1q"},
      {kBlackPromotion, "h2", "g1", kKnight, "h2g1n"},
  };
  for (const Case& c : cases) {
    test::LoadFen(c.fen);
    char text[kCoordinateMoveSize];
    FormatCoordinateMove(GeneratedMove(c.from, c.to, c.promotion), text);
    EXPECT_STREQ(text, c.text) << c.fen;
  }
}

// The switch is taken at every reading (so 0 turns it off at the next
// game) and says so only when it is on.
TEST(PlainMoves, TheConfigurationKeySetsAndClearsTheSwitch) {
  test::ResetEngineState();
  struct Case {
    const char* value;
    int plain;
    const char* message;
  };
  const Case cases[] = {
      {"1", 1, "\n[quintar] using plain moves selected\n"},
      {"0", 0, ""},
      {"7", 1, "\n[quintar] using plain moves selected\n"},
      {"x", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string out =
        test::WithInput("", "", [&c] { ApplyConfigKey("plain_moves", c.value); });
    EXPECT_EQ(out, c.message) << c.value;
    EXPECT_EQ(plainMoves, c.plain) << c.value;
  }
  plainMoves = 0;
}

// A session of moves, thinking and take-backs, with the engine's move
// lines taken out and the time column of the thinking lines blanked.
struct Session {
  std::string rest;
  std::vector<std::string> moves;
};

Session RunSession(const std::string& ini) {
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", ini);
  const std::string input =
      "xboard\nprotover 2\nnew\nsd 4\npost\ngo\ne7e5\nf1c4\ng8f6\nforce\nundo\nundo\nremove\n"
      "go\n";
  const test::ProcessResult run = test::RunEngine(input, {}, dir);
  EXPECT_EQ(run.status, 0);
  Session session;
  const std::regex thinking("^( ?[0-9]+ -?[0-9]+ )[0-9]+( [0-9]+ )");
  for (const std::string& line : test::Lines(run.output)) {
    if (line.rfind("move ", 0) == 0 && line.rfind("move count", 0) != 0) {
      session.moves.push_back(line);
      session.rest += "<move>\n";
    } else {
      session.rest += std::regex_replace(line, thinking, "$1<time>$2") + "\n";
    }
  }
  return session;
}

TEST(PlainMoves, OnlyTheMoveLinesChange) {
  const Session plain = RunSession("*plain_moves 1\n");
  const Session standard = RunSession("*plain_moves 0\n");
  const std::string selected = "\n[quintar] using plain moves selected\n";
  std::string rest = plain.rest;
  for (std::size_t at = rest.find(selected); at != std::string::npos; at = rest.find(selected)) {
    rest.erase(at, selected.size());
  }
  EXPECT_EQ(rest, standard.rest);
  // The undo lines keep the engine's move text.
  EXPECT_NE(plain.rest.find("Undoing move"), std::string::npos);
  ASSERT_EQ(plain.moves.size(), standard.moves.size());
  ASSERT_GE(plain.moves.size(), 3u);
  for (std::size_t i = 0; i < plain.moves.size(); ++i) {
    const std::string& text = standard.moves[i];  // "move  b1-c3 "
    ASSERT_EQ(text.size(), 12u) << text;
    std::string coordinates = text.substr(6, 2) + text.substr(9, 2);
    if (text[11] != ' ') coordinates += text[11];
    EXPECT_EQ(plain.moves[i], "move " + coordinates) << text;
  }
}

}  // namespace
}  // namespace quintar
