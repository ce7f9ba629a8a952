// Hostile input, one row per fault once found: huge numbers in the protocol
// and in quintar.ini, configuration files that are no regular file or hold
// over-long entries, NUL bytes in a move, FENs no game can reach; input
// that ends or floods the engine while it thinks. Every case runs the real
// binaries, so in the sanitizer build any report of AddressSanitizer or
// UndefinedBehaviorSanitizer fails it too.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/inputlines.h"
#include "search/transposition.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"

namespace quintar {
namespace {

// Nothing a sanitizer prints may appear, and the process ends normally.
void ExpectCleanRun(const test::ProcessResult& run, const std::string& name) {
  EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
  EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << name << "\n" << run.output;
  EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << name << "\n" << run.output;
}

struct EngineCase {
  const char* name;
  // Prepares the working directory (quintar.ini and the like), or nothing.
  std::function<void(const std::string& dir)> prepare;
  std::string input;
  std::vector<std::string> expected;   // each somewhere in the output
  std::vector<std::string> forbidden;  // none anywhere in the output
};

std::function<void(const std::string&)> Ini(const std::string& text) {
  return [text](const std::string& dir) { test::WriteFile(dir, "quintar.ini", text); };
}

// A short game in which White castles king-side and the engine answers at
// depth 2, so castling and captures go through the material values.
const std::string kCastlingGame =
    "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\ne1g1\nsd 2\ngo\n";

TEST(Robustness, HostileNumbersFilesAndBytesAreBoundedAndReported) {
  const EngineCase cases[] = {
      {"resign score far below the range",
       Ini("*use_resign 1\n*resign_score -214748365\n"),
       "new\nst 0\nsd 2\ngo\n",
       {"\n[quintar] resign_score -214748365 out of range (it must be 1 to 1000), using 1\n",
        "\n[quintar] resign score = -1\n", "\nmove "},
       {"= --"}},
      {"resign score above the range",
       Ini("*use_resign 1\n*resign_score 5000\n"),
       "new\nsd 1\ngo\n",
       {"using 1000\n", "\n[quintar] resign score = -1000\n"},
       {}},
      {"bishop value near 2^31",
       Ini("*bishop_value 2147483647\n"),
       "new\nsd 2\ngo\n",
       {"\n[quintar] bishop_value 2147483647 refused (it must be 0 to 2000), keeping 325\n",
        "\nmove "},
       {}},
      {"rook value near 2^31 in a game",
       Ini("*rook_value 2147483647\n"),
       kCastlingGame,
       {"\n[quintar] rook_value 2147483647 refused (it must be 0 to 2000), keeping 500\n",
        "\nmove "},
       {}},
      {"king and endgame values out of range",
       Ini("*king_value 10001\n*queen_value_endgame -1\n*knight_value 2000\n"),
       "new\nsd 1\ngo\n",
       {"\n[quintar] king_value 10001 refused (it must be 0 to 10000), keeping 3200\n",
        "\n[quintar] queen_value_endgame -1 refused (it must be 0 to 2000), keeping 975\n",
        "\n[quintar] knight value = 2000\n"},
       {}},
      {"largest castling incentive",
       Ini("*castling_incentive 2147483647\n"),
       kCastlingGame,
       {"\n[quintar] castling_incentive 2147483647 refused (it must be -1000 to 1000), keeping "
        "80\n",
        "\nmove "},
       {}},
      {"smallest castling incentive",
       Ini("*castling_incentive -2147483648\n"),
       kCastlingGame,
       {"castling_incentive -2147483648 refused", "\nmove "},
       {}},
      {"level with the smallest moves",
       nullptr,
       "new\nforce\ne2e4\nlevel -2147483648 0 0\nsd 1\ngo\n",
       {"\nmove "},
       {}},
      {"level and st near the top",
       nullptr,
       "new\nforce\ne2e4\nsd 2\nlevel 2000000000 0 0\nst 2147483\ngo\n",
       {"\nmove "},
       {}},
      {"numbers beyond the int range",
       nullptr,
       "new\nsd 99999999999\nsd 2\nmemory 99999999999\ntime 99999999999\notim -99999999999\n"
       "level 99999999999 99999999999 99999999999\nping 99999999999\nundo 99999999999\n"
       "st -99999999999\ngo\n",
       {"\ndepth set to 2147483647\n", "pong 2147483647\n"},
       {}},
      {"quintar.ini is a FIFO",
       [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/quintar.ini").c_str(), 0600), 0); },
       "new\nsd 1\ngo\n",
       {"\nquintar.ini could not be read (not a readable regular file) - setting internal "
        "default values.\n\n",
        "\nmove "},
       {"Loading values"}},
      {"quintar.ini is a directory",
       [](const std::string& dir) { ASSERT_EQ(mkdir((dir + "/quintar.ini").c_str(), 0700), 0); },
       "new\nsd 1\ngo\n",
       {"quintar.ini could not be read", "\nmove "},
       {"Loading values"}},
      {"an over-long value, then a good entry",
       Ini("*pawn_value " + std::string(5000, '7') + "\n*knight_value 500\n"),
       "new\n",
       {"\n[quintar] pawn_value refused: value longer than 3999 characters\n",
        "\n[quintar] knight value = 500\n"},
       {}},
      {"a NUL inside an input move",
       nullptr,
       std::string("new\nforce\ne2\0e4\nundo\n", 22),
       {"Error (NUL byte in input): line ignored\n", "ERROR: no moves to take back\n"},
       {"Undoing"}},
      {"a2a3 as a first move, more moves, go and a long undo",
       nullptr,
       "new\na2a3\nsd 3\ne2e4\nd\ngo\nundo 3\n",
       {"\nmove ", "Undoing move 3... "},
       {"llegal"}},
      {"sd 0",
       nullptr,
       "new\nsd 0\ngo\n",
       {"\ndepth set to 0\n[quintar] depth 0 leaves 0 plies to search: the engine will not move\n"},
       {"\nmove ", "llegal"}},
      {"sd 200",
       nullptr,
       "new\nsd 200\ngo\n",
       {"\ndepth set to 200\n[quintar] depth 200 leaves no plies to search: the engine plays "
        "its first ordered move unsearched\n",
        "\nmove "},
       {"llegal"}},
      {"sd 256",
       nullptr,
       "new\nsd 256\ngo\n",
       {"\ndepth set to 256\n[quintar] depth 256 leaves 0 plies to search: the engine will not "
        "move\n"},
       {"\nmove ", "llegal"}},
  };
  for (const EngineCase& c : cases) {
    const std::string dir = test::MakeTempDir();
    if (c.prepare) c.prepare(dir);
    const test::ProcessResult run = test::RunEngine(c.input, {}, dir);
    ExpectCleanRun(run, c.name);
    for (const std::string& text : c.expected) {
      EXPECT_NE(run.output.find(text), std::string::npos) << c.name << ": " << text;
    }
    for (const std::string& text : c.forbidden) {
      EXPECT_EQ(run.output.find(text), std::string::npos) << c.name << ": " << text;
    }
  }
}

// quintar-perft on one FEN and depth: the output and the exit status.
test::ProcessResult RunPerft(const std::string& fen, const std::string& depth) {
  const std::string dir = test::MakeTempDir();
  const std::string command =
      "'" QUINTAR_PERFT_BINARY "' '" + fen + "' " + depth + " > '" + dir + "/out.txt' 2>&1";
  const int raw = std::system(command.c_str());
  test::ProcessResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::FILE* file = std::fopen((dir + "/out.txt").c_str(), "rb");
  if (file != nullptr) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.output.append(buffer, n);
    std::fclose(file);
  }
  return result;
}

TEST(Robustness, ThePerftToolRefusesPositionsNoGameCanReach) {
  struct FenCase {
    const char* fen;
    const char* why;
  };
  const FenCase cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", "White has 0 kings, not one"},
      {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", "White has 2 kings, not one"},
      {"4k3/4k3/8/8/8/8/8/4K3 b - - 0 1", "Black has 2 kings, not one"},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d3 0 1",
       "en-passant square d3 is not on the sixth rank with White to move"},
      {"4k3/8/8/8/3p4/8/8/4K3 w - d6 0 1",
       "en-passant square d6 without a Black pawn that has just moved two squares past it"},
      {"4k3/8/8/8/3P4/8/3P4/4K3 b - d3 0 1",
       "en-passant square d3 without a White pawn that has just moved two squares past it"},
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1",
       "castling right K without the king on e1 and the rook on h1"},
      {"r2k4/8/8/8/8/8/8/4K3 b q - 0 1",
       "castling right q without the king on e8 and the rook on a8"},
      {"4k3/8/8/8/8/8/8/4K2P w - - 0 1", "a pawn stands on h1, on the first or last rank"},
      {"P3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn stands on a8, on the first or last rank"},
      {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "Black is not to move but in check"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side to move not w or b: x"},
      {"4k3/8/8/8/8/8/8/4K3", "no piece placement and side to move"},
  };
  for (const FenCase& c : cases) {
    const test::ProcessResult run = RunPerft(c.fen, "1");
    EXPECT_EQ(run.status, 2) << c.fen;
    EXPECT_EQ(run.output,
              std::string("quintar-perft: cannot use FEN (") + c.why + "): " + c.fen + "\n")
        << c.fen;
  }
  // Positions a game reaches are counted as before, en passant included.
  const test::ProcessResult ep =
      RunPerft("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "1");
  EXPECT_EQ(ep.status, 0);
  EXPECT_EQ(ep.output, "31\n");
}

using test::Clock;
using test::MillisecondsSince;

// A bound far below every budget these searches have: only a guard that
// tells "stopped at once" from "searched on for its whole budget".
constexpr int kPromptlyMs = 5000;

// The engine binary through pipes, as a GUI runs it, thinking at depth 3
// after `start` ("go" of a game search under a clock, or "analyze"), in
// xboard mode or at the prompt.
test::EngineProcess StartThinking(const std::string& start, bool xboard = true) {
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
  test::Send(p, (xboard ? "xboard\nnew\npost\n" : "new\npost\n") + start + "\n");
  EXPECT_TRUE(test::ReadUntil(p, " 3 "));
  return p;
}

using test::ReadUntilWithin;

// The exit status once the engine has ended by itself within the limit;
// otherwise the engine is killed and -1 comes back.
int EndWithin(test::EngineProcess& p, int limitMs) {
  if (!ReadUntilWithin(p, "Allocated path moves: ", limitMs)) kill(p.pid, SIGKILL);
  return test::FinishEngine(p);
}

// "ping first" .. "ping last", one a line.
std::string Pings(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "ping " + std::to_string(n) + "\n";
  return text;
}

// The pongs of the transcript are first .. last in order, all after the
// engine's move.
void ExpectPongsInOrderAfterTheMove(const std::string& transcript, int first, int last) {
  const std::size_t move = transcript.find("\nmove ");
  ASSERT_NE(move, std::string::npos);
  const std::vector<std::string> pongs = test::LinesStartingWith(transcript, "pong ");
  ASSERT_EQ(pongs.size(), static_cast<std::size_t>(last - first + 1));
  for (int n = first; n <= last; ++n) {
    ASSERT_EQ(pongs[n - first], "pong " + std::to_string(n));
  }
  EXPECT_GT(transcript.find("pong " + std::to_string(first) + "\n"), move);
}

TEST(Robustness, TheEndOfInputDuringAGameSearchPlaysTheBestMoveSoFarAndEnds) {
  // A GUI that dies leaves its engine without input: whatever the clock,
  // the engine plays what it has and ends instead of thinking on.
  for (const char* clock : {"st 30", "level 40 60 0\ntime 360000\notim 360000", "st 100000"}) {
    test::EngineProcess p = StartThinking(std::string(clock) + "\ngo");
    const Clock::time_point closed = Clock::now();
    close(p.toEngine);
    p.toEngine = -1;
    EXPECT_EQ(EndWithin(p, kPromptlyMs), 0) << clock;
    EXPECT_LT(MillisecondsSince(closed), kPromptlyMs) << clock;
    EXPECT_EQ(test::LinesStartingWith(p.transcript, "move ").size(), 1u) << clock << p.transcript;
    EXPECT_NE(p.transcript.find("Allocated move lists: 0\nAllocated path moves: 0\n"),
              std::string::npos)
        << clock;
  }
}

TEST(Robustness, PingsDuringAGameSearchNeverKeepMoveNowFromBeingSeen) {
  // 200 pings, then Move Now: the move at once, then every pong in order.
  test::EngineProcess p = StartThinking("st 30\ngo");
  const Clock::time_point sent = Clock::now();
  test::Send(p, Pings(1, 200) + "?\n");
  EXPECT_TRUE(ReadUntilWithin(p, "pong 200\n", kPromptlyMs));
  EXPECT_LT(MillisecondsSince(sent), kPromptlyMs);
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  ExpectPongsInOrderAfterTheMove(p.transcript, 1, 200);
  EXPECT_EQ(p.transcript.find("Error ("), std::string::npos);
}

TEST(Robustness, LinesBeyondTheWaitingLimitAreRefusedAndMoveNowStillWorks) {
  // More pings than the queue keeps: those beyond it are refused, one
  // error line each, and the "?" behind them still ends the search.
  constexpr int kRefused = 1000;
  constexpr int kSent = kMaxWaitingLines + kRefused;
  test::EngineProcess p = StartThinking("st 100000\ngo");
  // The engine answers while it reads: a second thread sends, so that
  // neither side waits for the other with a full pipe.
  std::thread sender([&p] { test::Send(p, Pings(1, kSent) + "?\nping 0\n"); });
  EXPECT_TRUE(ReadUntilWithin(p, "pong 0\n", 60000));
  if (p.pending.find("pong 0\n") == std::string::npos) kill(p.pid, SIGKILL);
  sender.join();
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  const std::vector<std::string> refusals =
      test::LinesStartingWith(p.transcript, "Error (too many lines waiting): a line was refused");
  EXPECT_EQ(refusals.size(), static_cast<std::size_t>(kRefused));
  std::string kept = p.transcript;
  kept.erase(kept.rfind("pong 0\n"));
  ExpectPongsInOrderAfterTheMove(kept, 1, kMaxWaitingLines);
}

TEST(Robustness, StatusRequestsDuringAnalysisNeverKeepExitFromBeingSeen) {
  // A GUI asks for status lines all through an analysis; however many, the
  // "exit" behind them gives the prompt back, and the end of input ends
  // the analysis and the process.
  for (const int requests : {200, kMaxWaitingLines + 1000}) {
    test::EngineProcess p = StartThinking("analyze", false);
    std::string dots;
    for (int i = 0; i < requests; ++i) dots += ".\n";
    const Clock::time_point sent = Clock::now();
    std::thread sender([&p, &dots] { test::Send(p, dots + "exit\nping 3\n"); });
    EXPECT_TRUE(ReadUntilWithin(p, "> pong 3\n", 60000)) << requests;
    if (p.pending.find("> pong 3\n") == std::string::npos) kill(p.pid, SIGKILL);
    sender.join();
    EXPECT_LT(MillisecondsSince(sent), 60000);
    test::Send(p, "analyze\n" + dots);
    close(p.toEngine);
    p.toEngine = -1;
    EXPECT_EQ(EndWithin(p, 60000), 0) << requests;
    EXPECT_EQ(p.transcript.find("Error ("), std::string::npos) << requests;
  }
}

// The process's address space now, in bytes (VmSize of /proc/self/status).
long long AddressSpaceBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %lld kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes * 1024;
}

// The command loop on `input` in a child of the test process whose address
// space may grow by `roomBytes` only: the output comes back through a pipe.
// The child runs the engine's own code in-process, so the limit holds in
// the sanitizer build too, whose start-up needs more than it leaves.
std::string RunLoopWithRoom(const std::string& input, int tableBits, long long roomBytes) {
  int output[2];
  if (pipe(output) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(output[0]);
    test::ResetEngineState();
    SetRequestedTtBits(tableBits);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes() + roomBytes);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    const std::string text = test::RunLoop(input);
    const ssize_t written = write(output[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  close(output[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(output[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
  return text;
}

TEST(Robustness, ATableThatCannotBeHadGivesWayToTheLargestThatCan) {
  // 160 MB asked for with room for about 64: the error on its own line,
  // then a smaller table named on a line of its own, and the game is
  // played.
  const std::string output = RunLoopWithRoom("xboard\nnew\nsd 3\ngo\n", 23, 64LL * 1024 * 1024);
  const std::string asked =
      "Initializing transposition table (8388608 entries * 20) --> 167772160 bytes\n"
      "ERROR: malloc van ptr mislukt\n"
      "[quintar] transposition table reduced to ";
  const std::size_t at = output.find(asked);
  ASSERT_NE(at, std::string::npos) << output;
  unsigned long entries = 0, bytes = 0;
  ASSERT_EQ(
      std::sscanf(output.c_str() + at + asked.size(),
                  "%lu entries (%lu bytes), the largest there is room for\n", &entries, &bytes),
      2);
  EXPECT_LT(entries, 8388608UL);
  EXPECT_GE(entries, 256UL);
  EXPECT_EQ(bytes, entries * 20);
  EXPECT_EQ(test::EngineMoves(output).size(), 1u) << output;
  // With room enough, nothing is said.
  const std::string roomy = RunLoopWithRoom("xboard\nnew\n", 16, 64LL * 1024 * 1024);
  EXPECT_NE(roomy.find("(65536 entries * 20) --> 1310720 bytes\n"), std::string::npos) << roomy;
  EXPECT_EQ(roomy.find("ERROR"), std::string::npos) << roomy;
}

}  // namespace
}  // namespace quintar
