// The protocol's standard forms: the coordinate formatter, the quintar.ini
// switch plain_moves, and the engine's move and thinking lines with it on
// (the default) and off.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/coordinatemove.h"
#include "board/movegen.h"
#include "engine/config.h"
#include "engine/enginemove.h"
#include "search/movelists.h"
#include "search/output.h"
#include "search/settings.h"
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
  SetPlainMoves(1);
}

// A session of moves, thinking and take-backs: its move lines, its thinking
// lines (with their continuation lines), and every other line with the
// time column of the thinking lines left out.
struct Session {
  std::string rest;
  std::vector<std::string> moves;
  std::vector<std::string> thinking;
};

Session RunSession(const std::string& ini) {
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", ini);
  const std::string input =
      "xboard\nprotover 2\nnew\nsd 4\npost\ngo\ne7e5\nf1c4\ng8f6\nforce\nundo\nundo\nremove\n"
      "go\n";
  const test::ProcessResult run = test::RunEngine(input, {}, dir);
  EXPECT_EQ(run.status, 0);
  std::string output = run.output;
  const std::string selected = "\n[quintar] using plain moves selected\n";
  for (std::size_t at = output.find(selected); at != std::string::npos;
       at = output.find(selected)) {
    output.erase(at, selected.size());
  }
  Session session;
  const std::regex thinking("^ ?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ");
  const std::string continuation(21, ' ');
  for (const std::string& line : test::Lines(output)) {
    if (line.rfind("move ", 0) == 0) {
      session.moves.push_back(line);
      session.rest += "<move>\n";
    } else if (std::regex_search(line, thinking)) {
      session.thinking.push_back(line);
      session.rest += "<thinking>\n";
    } else if (line.rfind(continuation, 0) == 0 && !session.thinking.empty()) {
      session.thinking.back() += line;
    } else {
      session.rest += line + "\n";
    }
  }
  return session;
}

// The words of a text, split at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// The coordinates of a cell of the engine's move text (" e2-e4 ", ".e4xd5",
// " b2-a1q"); castling ("0-0", "0-0-0") gives "".
std::string CellCoordinates(std::string cell) {
  if (!cell.empty() && cell[0] == '.') cell.erase(0, 1);
  if (cell.size() < 5 || cell[0] == '0') return "";
  return cell.substr(0, 2) + cell.substr(3, 2) + cell.substr(5);
}

// By default (and with plain_moves 1) the engine's move, the variation of
// its thinking lines and their scores are in the protocol's forms; with
// plain_moves 0 they are the engine's own texts. Nothing else differs: the
// same search, the same nodes, the same undo lines.
TEST(PlainMoves, TheMoveAndThinkingLinesTakeTheProtocolsForms) {
  const Session byDefault = RunSession("");
  const Session plain = RunSession("*plain_moves 1\n");
  const Session classic = RunSession("*plain_moves 0\n");
  EXPECT_EQ(byDefault.rest, plain.rest);
  EXPECT_EQ(byDefault.moves, plain.moves);
  EXPECT_EQ(plain.rest, classic.rest);
  // The undo lines keep the engine's move text.
  EXPECT_NE(plain.rest.find("Undoing move 1... e7-e5 "), std::string::npos);

  ASSERT_EQ(plain.moves.size(), classic.moves.size());
  ASSERT_GE(plain.moves.size(), 3u);
  for (std::size_t i = 0; i < plain.moves.size(); ++i) {
    const std::string& text = classic.moves[i];  // "move  b1-c3 "
    ASSERT_EQ(text.size(), 12u) << text;
    std::string coordinates = text.substr(6, 2) + text.substr(9, 2);
    if (text[11] != ' ') coordinates += text[11];
    EXPECT_EQ(plain.moves[i], "move " + coordinates) << text;
  }

  ASSERT_EQ(plain.thinking.size(), classic.thinking.size());
  ASSERT_GE(plain.thinking.size(), 8u);
  for (std::size_t i = 0; i < plain.thinking.size(); ++i) {
    const std::vector<std::string> p = Words(plain.thinking[i]);
    const std::vector<std::string> c = Words(classic.thinking[i]);
    ASSERT_GE(p.size(), 5u) << plain.thinking[i];
    EXPECT_EQ(p[0], c[0]);  // depth
    // Centipawns where a pawn is 80 units.
    EXPECT_EQ(std::stoi(p[1]), std::stoi(c[1]) * 100 / 80) << classic.thinking[i];
    EXPECT_EQ(p[3], c[3]);  // nodes
    // The variation: one plain move per cell, nothing else on the line.
    ASSERT_EQ(p.size(), c.size()) << plain.thinking[i] << " | " << classic.thinking[i];
    for (std::size_t k = 4; k < p.size(); ++k) {
      const std::string expected = CellCoordinates(c[k]);
      if (expected.empty()) {
        EXPECT_TRUE(p[k] == "e1g1" || p[k] == "e8g8" || p[k] == "e1c1" || p[k] == "e8c8") << p[k];
      } else {
        EXPECT_EQ(p[k], expected) << plain.thinking[i];
      }
    }
  }
}

// Scores in the protocol's units: centipawns of the pawn value, mates as
// 100000 + N for mate in N moves and -100000 - N for mated in N.
TEST(PlainMoves, ScoresAreCentipawnsAndMatesInMoves) {
  test::ResetEngineState();
  test::LoadStartPosition();  // a pawn is worth 80
  struct Case {
    int value;
    int score;
  };
  const Case cases[] = {
      {0, 0},           {80, 100},        {-80, -100},    {35, 43},         {-975, -1218},
      {9999, 100001},   {9998, 100001},   {9997, 100002}, {9995, 100003},   {-9998, -100001},
      {-9996, -100002}, {-9990, -100005}, {9401, 100300}, {-9402, -100299},
  };
  for (const Case& c : cases) EXPECT_EQ(ProtocolScore(c.value), c.score) << c.value;
}

}  // namespace
}  // namespace quintar
