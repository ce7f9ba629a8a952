// Two engine processes play a game against each other through a driver
// that acts as the GUI: it relays every move in coordinate form, keeps
// its own board to check each move, and ends the game by its result line
// or by a draw rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/position.h"
#include "tests/board_helpers.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

constexpr int kMaxPlies = 300;

// The coordinate form a GUI sends for the engine's move text, with the
// colour of the side that made it.
std::string CoordinatesOfText(const std::string& text, Color mover) {
  if (text == "  0-0  ") return mover == kWhite ? "e1g1" : "e8g8";
  if (text == " 0-0-0 ") return mover == kWhite ? "e1c1" : "e8c8";
  std::string move = text.substr(1, 2) + text.substr(4, 2);
  if (text[6] != ' ') move += text[6];
  return move;
}

struct TurnResult {
  std::string move;                // the move text, empty when none
  std::vector<std::string> lines;  // everything the turn printed
  bool ended = false;              // the process ended its game
};

// Reads one turn of the engine: up to its move, then up to the answer to a
// ping, which comes only once the turn has been completed.
TurnResult ReadTurn(test::EngineProcess& engine, int* pingNumber) {
  TurnResult turn;
  std::string line;
  while (test::NextLine(engine, &line)) {
    turn.lines.push_back(line);
    if (line == "resign" || line == "game is a draw" || line.rfind("Allocated", 0) == 0) {
      turn.ended = true;
      return turn;
    }
    if (line.rfind("move ", 0) == 0 && line.rfind("move count", 0) != 0) {
      turn.move = line.substr(5);
      break;
    }
  }
  if (turn.move.empty()) return turn;
  const std::string ping = "ping " + std::to_string(++*pingNumber);
  test::Send(engine, ping + "\n");
  const std::string pong = "pong " + std::to_string(*pingNumber);
  while (test::NextLine(engine, &line)) {
    turn.lines.push_back(line);
    if (line == pong) break;
  }
  return turn;
}

bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Threefold repetition, the fifty-move rule or bare kings on the driver's
// board.
bool DrawByRule() {
  int repeats = 1;
  for (int p = ply - 2; p >= lastIrreversibleHistory[ply]; p -= 2) {
    if (SameKey(hashHistory[p], hashHistory[ply])) ++repeats;
  }
  if (repeats >= 3) return true;
  if (ply - lastIrreversibleHistory[ply] >= 100) return true;
  return pieceCount[kWhite] == 1 && pieceCount[kBlack] == 1;
}

// By default the engines search to depth 3. For games by hand,
// SELFPLAY_LIMIT replaces the limit command (e.g. "st 1"), and
// SELFPLAY_CLOCK (centiseconds per side) plays "level 40 1 0" with "time"
// and "otim" sent before every move.
TEST(SelfPlay, TwoEnginesPlayAGameAtDepthThree) {
  test::ResetEngineState();
  test::LoadStartPosition();  // the driver's own board

  const char* limit = std::getenv("SELFPLAY_LIMIT");
  const char* clock = std::getenv("SELFPLAY_CLOCK");
  long long clocks[2] = {0, 0};
  if (clock) clocks[0] = clocks[1] = std::atoll(clock);
  std::string setup = "xboard\nprotover 2\nnew\nnopost\n";
  setup += clock ? "level 40 1 0\n" : std::string(limit ? limit : "sd 3") + "\n";
  auto clockLines = [&](Color side) {
    if (!clock) return std::string();
    return "time " + std::to_string(clocks[side]) + "\notim " + std::to_string(clocks[!side]) +
           "\n";
  };
  test::EngineProcess engines[2] = {
      test::StartEngine(QUINTAR_BINARY, test::MakeTempDir()),
      test::StartEngine(QUINTAR_BINARY, test::MakeTempDir()),
  };
  test::Send(engines[kWhite], setup + clockLines(kWhite) + "go\n");
  test::Send(engines[kBlack], setup);

  int pings = 0;
  std::string ending;
  while (ending.empty()) {
    ASSERT_LT(ply, kMaxPlies + 1);
    if (ply == kMaxPlies) {
      ending = "300 plies";
      break;
    }
    const Color mover = sideToMove;
    const auto started = std::chrono::steady_clock::now();
    TurnResult turn = ReadTurn(engines[mover], &pings);
    clocks[mover] -= std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count() /
                     10;
    ASSERT_FALSE(Contains(turn.lines, "Error")) << "ply " << ply;
    if (turn.ended) {
      ending = turn.lines.back();
      break;
    }
    ASSERT_FALSE(turn.move.empty()) << "ply " << ply << "\n" << engines[mover].transcript;
    // Plain coordinates by default; the engine's own text with plain_moves 0.
    ASSERT_TRUE(turn.move.size() == 4 || turn.move.size() == 5 || turn.move.size() == 7)
        << turn.move;

    // The move must be legal on the driver's board.
    const std::string coordinates =
        turn.move.size() == 7 ? CoordinatesOfText(turn.move, mover) : turn.move;
    const std::vector<std::string> legal = LegalMoves();
    ASSERT_NE(std::find(legal.begin(), legal.end(), coordinates), legal.end())
        << coordinates << " at ply " << ply;
    MakeMove(FindMove(coordinates));
    test::Send(engines[!mover], clockLines(!mover) + coordinates + "\n");

    if (Contains(turn.lines, "1-0 {White mates}") || Contains(turn.lines, "0-1 {Black mates}")) {
      ending = "mate announced";
      break;
    }
    if (LegalMoves().empty()) {
      FindChecksAndPins();
      ending = timesInCheck ? "checkmate" : "stalemate";
      break;
    }
    if (DrawByRule()) ending = "draw by rule";
  }
  // The receiving engine checks the last move too: a ping after it must be
  // answered without an error.
  const Color last = sideToMove;
  test::Send(engines[last], "force\nping 999\n");
  std::string line;
  while (test::NextLine(engines[last], &line) && line != "pong 999") {
    EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
  }

  for (test::EngineProcess& e : engines) {
    EXPECT_EQ(test::FinishEngine(e), 0);
    EXPECT_NE(e.transcript.find("Allocated move lists: 0\nAllocated path moves: 0\n"),
              std::string::npos);
  }
  EXPECT_NE(ending, "checkmate") << "a mate was not announced";
  EXPECT_NE(ending, "") << "the game did not end";
  std::printf("self-play: %d plies, %s\n", ply, ending.c_str());
  if (std::getenv("SELFPLAY_DUMP")) {
    for (int p = 0; p < ply; ++p) std::printf("%s%s", MoveTextAt(p), p % 10 == 9 ? "\n" : "|");
  }
}

}  // namespace
}  // namespace quintar
