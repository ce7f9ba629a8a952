// Edit mode: the lines it reads, the pieces and rights it sets up, the
// refusals, and positions the engine will not search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/gamemanagement.h"
#include "search/movelists.h"
#include "tests/board_helpers.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Replies;

// The four fields form one table row. `errors` is compared as a whole with the ERROR lines of the
// output, so it needs the full texts in the order they appear, and {} means that no such line may
// come at all.
struct EditCase {
  const char* name;
  const char* lines;  // the edit-mode lines, without the closing "."
  const char* fen;
  std::vector<std::string> errors;
};

// "edit", the lines and "." through the command loop's reading.
std::string Edit(const std::string& lines, bool closed = true) {
  // With `closed` false the input stops after the last edit line, so edit mode meets the end of
  // input instead of ".".
  return test::RunCommands("edit\n" + lines + (closed ? ".\n" : ""));
}

// The key the position would have when set up from its FEN.
HashKey KeyFromFen(const std::string& fen) {
  // This sets up `fen` over the current position and reads the entry for ply 0, so a caller that
  // still needs the old key or board must copy it first.
  EXPECT_TRUE(SetupFromFen(fen));
  return hashHistory[0];
}

// Black pieces follow a "c" line, and rights come from where king and rooks ended up: Ke1, Ra1,
// Rh1 with Ke8, Ra8 gives KQq, there being no rook on h8. In the last case sixteen white pieces
// stand on the first two ranks, so Pa3 is refused, yet the "c" and Ke8 after it are still carried
// out.
TEST(EditMode, LinesAndThePositionTheyProduce) {
  // clang-format off
  const EditCase cases[] = {
      {"kings", "Ke1\nc\nKe8\n", "4k3/8/8/8/8/8/8/4K3 w - -", {}},
      {"c alone switches colour", "c\nKe8\nc\nKe1\n", "4k3/8/8/8/8/8/8/4K3 w - -", {}},
      {"bad squares and lower case ignored", "Ka9\nKz1\nk e1\nke1\nK\n#Ke1\nKe1\nc\nKe8\n",
       "4k3/8/8/8/8/8/8/4K3 w - -", {}},
      {"rest of a line ignored", "Qd1 and more\nKe1xyz\nc\nKe8\n", "4k3/8/8/8/8/8/8/3QK3 w - -", {}},
      {"occupied square", "Ke1\nPa2\nPa2\nc\nKe8\nBa2\n", "4k3/8/8/8/8/8/P7/4K3 w - -",
       {"ERROR: wrong square in piece 'WPa2'", "ERROR: wrong square in piece 'BBa2'"}},
      {"castling rights on home squares", "Ke1\nRa1\nRh1\nc\nKe8\nRa8\n",
       "r3k3/8/8/8/8/8/8/R3K2R w KQq -", {}},
      {"rook off its corner", "Ke1\nRb1\nRh1\nc\nKe8\nRh7\n", "4k3/7r/8/8/8/8/8/1R2K2R w K -", {}},
      {"king off its square", "Kf1\nRa1\nRh1\nc\nKd8\nRa8\nRh8\n", "r2k3r/8/8/8/8/8/8/R4K1R w - -", {}},
      {"pieces of the other colour on home squares", "Ke1\nc\nRa1\nRh1\nKe8\n",
       "4k3/8/8/8/8/8/8/r3K2r w - -", {}},
      {"seventeenth piece refused",
       "Ke1\nQd1\nRa1\nRh1\nBc1\nBf1\nNb1\nNg1\nPa2\nPb2\nPc2\nPd2\nPe2\nPf2\nPg2\nPh2\nPa3\nc\nKe8\n",
       "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",
       {"ERROR: no room for a 17th piece in piece 'WPa3'"}},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    test::ResetEngineState();
    const std::string out = Edit(c.lines);
    EXPECT_EQ(Replies(out, "ERROR"), c.errors) << c.name;
    EXPECT_EQ(PositionToFen(), c.fen) << c.name;
    EXPECT_EQ(ply, 0) << c.name;
    EXPECT_EQ(positionEdited, 1) << c.name;
    EXPECT_TRUE(PositionIsConsistent()) << c.name;
    // The key holds the pieces and exactly the castling rights granted.
    const HashKey key = hashHistory[0];
    // KeyFromFen replaces the edited position and hashHistory[0], which is why the key is copied
    // beforehand and why this check comes after those that read the board.
    EXPECT_TRUE(SameKey(key, KeyFromFen(c.fen))) << c.name;
  }
}

// White's king on e1 and rook on h1 must still yield the K right, so whatever edit mode does on
// "." has to happen at the end of input too.
TEST(EditMode, TheEndOfInputAlsoEndsEditMode) {
  test::ResetEngineState();
  Edit("Ke1\nRh1\nc\nKe8\n", false);
  EXPECT_EQ(PositionToFen(), "4k3/8/8/8/8/8/8/4K2R w K -");
}

TEST(EditMode, EditModeLeavesTheLoopStateAlone) {
  test::ResetEngineState();
  test::RunCommands("new\nforce\n");
  moveCount = 3;
  // Both planted values are nonzero so that a change shows. They have opposite expectations:
  // moveCount must keep its 3, while this count must be back at 0 after the edit.
  allocatedMoveLists = 5;
  Edit("Ke1\nc\nKe8\n");
  EXPECT_EQ(moveCount, 3);
  EXPECT_EQ(forceMode, 1);
  EXPECT_EQ(engineColor, kBlack);
  EXPECT_EQ(sideToMove, kWhite);
  EXPECT_EQ(allocatedMoveLists, 0);
  // "go" keeps the edited position.
  test::RunCommands("go\n");
  // No "#" line was sent after "new", yet the board holds just the two kings. A move by the engine
  // would change this FEN: RunCommands leaves "go" unplayed here, whereas RunLoop in the last test
  // does produce a move.
  EXPECT_EQ(PositionToFen(), "4k3/8/8/8/8/8/8/4K3 w - -");
}

// A text is a colour letter, an optional piece letter and a square, in either case; without the
// piece letter, as in "Wa2", a pawn is placed. The parts are judged from left to right, so "W"
// fails on the piece and "WP" on the square.
TEST(EditMode, PieceTextsAndTheirRefusals) {
  struct TextCase {
    const char* text;
    const char* fen;  // board after placing on an empty board
    const char* error;
  };
  const TextCase cases[] = {
      {"wPa2", "8/8/8/8/8/8/P7/8", ""},
      {"WPA2", "8/8/8/8/8/8/P7/8", ""},
      {"Wa2", "8/8/8/8/8/8/P7/8", ""},
      {"bke8", "4k3/8/8/8/8/8/8/8", ""},
      {"BQh1", "8/8/8/8/8/8/8/7q", ""},
      {"Xa2", "8/8/8/8/8/8/8/8", "ERROR: Unknown color in piece 'Xa2'\n"},
      {"WXa2", "8/8/8/8/8/8/8/8", "ERROR: unknown piece in piece 'WXa2'\n"},
      {"WPi2", "8/8/8/8/8/8/8/8", "ERROR: wrong square in piece 'WPi2'\n"},
      {"WPa9", "8/8/8/8/8/8/8/8", "ERROR: wrong square in piece 'WPa9'\n"},
      {"WPa0", "8/8/8/8/8/8/8/8", "ERROR: wrong square in piece 'WPa0'\n"},
      {"WP", "8/8/8/8/8/8/8/8", "ERROR: wrong square in piece 'WP'\n"},
      {"W", "8/8/8/8/8/8/8/8", "ERROR: unknown piece in piece 'W'\n"},
  };
  for (const TextCase& c : cases) {
    test::ResetEngineState();
    // The board starts empty, so no square is occupied and a refused text must leave all eight
    // ranks at 8.
    test::LoadFen("8/8/8/8/8/8/8/8 w - -");
    const std::string out = test::WithInput("", "", [&c] { PlacePieceText(c.text); });
    EXPECT_EQ(out, c.error) << c.text;
    const std::string fen = PositionToFen();
    // The expected text is the board field alone, so the FEN is cut at its first blank before the
    // comparison.
    EXPECT_EQ(fen.substr(0, fen.find(' ')), c.fen) << c.text;
  }
}

// In the last case the white queen on e7 attacks the king on e8 while White is to move, so White
// could capture the king. The other cases have a missing or a surplus king.
TEST(EditMode, UnplayablePositionsAreNotSearched) {
  struct Unplayable {
    const char* name;
    const char* lines;
  };
  const Unplayable cases[] = {
      {"no white king", "Qd1\nc\nKe8\n"},
      {"no kings at all", "Pa2\n"},
      {"two white kings", "Ke1\nKe2\nc\nKe8\n"},
      {"side not to move in check", "Ke1\nQe7\nc\nKe8\n"},
  };
  for (const Unplayable& c : cases) {
    // Both commands that would start a search are tried on a freshly edited position, since the
    // refusal of the first already changes state such as forceMode.
    for (const char* command : {"go\n", "analyze\n"}) {
      test::ResetEngineState();
      const std::string out = test::RunLoop("new\nedit\n" + std::string(c.lines) + ".\n" + command);
      EXPECT_EQ(Replies(out, "tellusererror"),
                std::vector<std::string>{"tellusererror Unplayable position"})
          << c.name << " " << command;
      EXPECT_EQ(forceMode, 1) << c.name;
      EXPECT_EQ(test::EngineMoves(out), std::vector<std::string>{}) << c.name;
      // A refusal must not leave move lists or path moves allocated, even though no search took
      // place.
      EXPECT_EQ(allocatedMoveLists, 0);
      EXPECT_EQ(allocatedPathMoves, 0);
    }
  }
  // The engine's turn reached another way refuses too: "black" in
  // book-thinker mode gives the move to Black and the engine plays Black.
  test::ResetEngineState();
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*use_bookthinker 1\n");
  // The directory is passed along so that the session runs with the quintar.ini written there; the
  // position again lacks a white king.
  const std::string out = test::RunLoop("new\nedit\nQd1\nc\nKe8\n.\nblack\n", dir);
  EXPECT_EQ(Replies(out, "tellusererror"),
            std::vector<std::string>{"tellusererror Unplayable position"});
  EXPECT_EQ(forceMode, 1);
}

// The second setup sends a white pawn to e8 before the black king, and an occupied square is
// refused in the edit cases above. The third places nothing.
TEST(EditMode, PositionsWithoutKingsOrWithOddPawnsTakeInputWithoutHarm) {
  const char* const setups[] = {"Qd1\nc\nKe8\n", "Ke1\nPe8\nPa1\nc\nKe8\nPd1\nPh8\n", ""};
  for (const char* lines : setups) {
    test::ResetEngineState();
    // One list of moves serves all setups, so some of them start from empty squares. Which ones
    // are accepted is not checked, only that no list stays allocated and that the position is
    // still consistent after the undo.
    const std::string out = test::RunLoop("new\nforce\nedit\n" + std::string(lines) +
                                          ".\nd1d2\ne1e2\na1a2\ne8e7\nd1d8\nundo\n");
    EXPECT_EQ(allocatedMoveLists, 0) << lines;
    EXPECT_TRUE(PositionIsConsistent()) << lines;
  }
}

TEST(EditMode, AnEditedPositionWithCastlingIsSearchedAndRestoredByUndo) {
  test::ResetEngineState();
  const std::string setup =
      "new\nforce\nedit\n#\nKe1\nRa1\nRh1\nPa2\nPb2\nPg2\nPh2\nc\nKe8\nPa7\nPb7\nPg7\nPh7\n.\n";
  test::RunCommands(setup);
  const std::string fen = "4k3/pp4pp/8/8/8/8/PP4PP/R3K2R w KQ -";
  ASSERT_EQ(PositionToFen(), fen);
  const HashKey key = hashHistory[0];
  // The legal moves are listed before the search, because once the engine has moved the position
  // is Black's to play and the list would no longer fit moveHistory[0].
  const std::vector<std::string> legal = LegalMoves();

  // There is no reset between the calls, so this session goes on from the edited position.
  const std::string out = test::RunLoop("sd 3\ngo\n");
  const std::vector<std::string> moves = test::EngineMoves(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  ASSERT_EQ(ply, 1);
  EXPECT_NE(std::find(legal.begin(), legal.end(), Coordinates(moveHistory[0])), legal.end())
      << moves[0];
  EXPECT_EQ(allocatedMoveLists, 0);
  EXPECT_EQ(allocatedPathMoves, 0);

  test::RunCommands("force\nundo\n");
  EXPECT_EQ(ply, 0);
  EXPECT_EQ(PositionToFen(), fen);
  // The key stored for the ply and the one RecomputeKey returns are both compared with the key
  // from before the search. A king or rook move by the engine would have given up castling rights,
  // which the undo must bring back.
  EXPECT_TRUE(SameKey(hashHistory[ply], key));
  EXPECT_TRUE(SameKey(RecomputeKey(false), key));
  EXPECT_TRUE(PositionIsConsistent());
}

}  // namespace
}  // namespace quintar
