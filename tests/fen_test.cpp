// The one FEN reader: the six fields and no more, the clocks, the reasons
// it gives, and the tools that refuse through it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

TEST(Fen, FieldsAfterThePlacementAndSideHaveTheirDefaults) {
  struct Case {
    const char* fen;
    int halfmoveClock;
    int moveNumber;
    const char* written;  // PositionToFullFen after the set-up
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w", 0, 1, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - -", 0, 1, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", 12, 1, "4k3/8/8/8/8/8/8/4K3 w - - 12 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 3 57", 3, 57, "4k3/8/8/8/8/8/8/4K3 b - - 3 57"},
      {"  4k3/8/8/8/8/8/8/4K3   w  -  -  0  9 \n", 0, 9, "4k3/8/8/8/8/8/8/4K3 w - - 0 9"},
      // Some programs write move number 0 for the first move.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", 0, 1, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    // Both are made anew for each case, so nothing read from one FEN can pass for a default in the
    // next.
    FenPosition position;
    std::string problem;
    // The fields mean something only after a successful read, so a refusal ends the test here.
    ASSERT_TRUE(ReadFen(c.fen, &position, &problem)) << c.fen << ": " << problem;
    EXPECT_EQ(position.halfmoveClock, c.halfmoveClock) << c.fen;
    EXPECT_EQ(position.moveNumber, c.moveNumber) << c.fen;
    // The same text now goes through the set-up on the board, and writing it back shows the
    // defaults in place: "w" alone comes out as "w - - 0 1".
    ASSERT_TRUE(SetupGameFen(c.fen, &problem)) << c.fen;
    EXPECT_EQ(PositionToFullFen(), c.written) << c.fen;
  }
}

TEST(Fen, WhatCannotBeReadIsRefusedWithItsReason) {
  struct Case {
    const char* fen;
    const char* why;
  };
  // The reason quotes the offending field, and for surplus fields only the first: "0 1 2 3" names
  // 2. A number is judged whole, so 1.5 is not read as 1, and 65536 is one past the limit.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk", "more than six fields: junk"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 2 3", "more than six fields: 2"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "halfmove clock not a number from 0 to 65535: x"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "halfmove clock not a number from 0 to 65535: -1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1.5", "move number not a number from 0 to 65535: 1.5"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 65536", "move number not a number from 0 to 65535: 65536"},
      {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", "castling rights not of KQkq: KX"},
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", "en-passant square not on the third or sixth rank: e4"},
      {"4k3/8/8/8/8/8/8/4K3", "no piece placement and side to move"},
      {"4k3/8/8/8/8/8/4K3 w", "not eight ranks of eight squares"},
      {"4k3/9/8/8/8/8/8/4K3 w", "no piece letter: 9"},
  };
  for (const Case& c : cases) {
    FenPosition position;
    std::string problem;
    EXPECT_FALSE(ReadFen(c.fen, &position, &problem)) << c.fen;
    // The exact wording is compared, because the perft tool passes it on to its user, as the next
    // test checks.
    EXPECT_EQ(problem, c.why) << c.fen;
  }
}

// The perft tool reads its FEN with the same reader: a seventh field is
// refused with the reason and exit status 2, like every other FEN fault.
TEST(Fen, ThePerftToolRefusesASeventhField) {
  const std::string dir = test::MakeTempDir();
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 junk";
  // The single quotes keep the FEN, with its spaces, one argument. The redirection of stderr comes
  // last so that it joins stdout in the file.
  const std::string command =
      "'" QUINTAR_PERFT_BINARY "' '" + fen + "' 1 > '" + dir + "/out.txt' 2>&1";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it must be seen to be a normal exit
  // before the code is taken out of it.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  std::FILE* file = std::fopen((dir + "/out.txt").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[512] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  // The whole output is compared, so a perft count or any further line beside the refusal would
  // fail too.
  EXPECT_EQ(std::string(buffer, n),
            "quintar-perft: cannot use FEN (more than six fields: junk): " + fen + "\n");
}

}  // namespace
}  // namespace quintar
