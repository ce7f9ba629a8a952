// The UCI protocol, as a client sees it: the handshake and nothing but
// UCI's lines after "uci", the options of each kind over quintar.ini, the
// positions of "position" (castling, en passant, promotions, a game going
// on move by move, a take-back, refused FENs and moves, a very long line),
// every limit of "go", the searches a live client ends ("stop", "isready"
// meanwhile, "ponderhit", "quit", the end of input), "bestmove 0000"
// without a legal move, the mate scores, legal variations, and the same
// node counts as over the xboard protocol.
//
// Sessions read from a regular file are deterministic: the searches do not
// look at their input, so every one runs to its limit. The sessions over a
// pipe are the ones a search has to answer during its run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/coordinatemove.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/ucigo.h"
#include "engine/uciloop.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"
#include "tests/engine_process.h"
#include "tests/frontend_helpers.h"
#include "tests/support.h"
#include "tools/fen.h"

namespace quintar {
namespace {

using test::Count;

// The banner ends on a prompt without its newline; the first command is
// read after it.
const std::string kBannerEnd = "Type 'quit' to terminate\n\n\n> ";
const std::string kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White mates in two: 1. Rd8+ Rxd8 2. Rxd8#.
const std::string kMateInTwo = "r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1";
// Black to move has only Kh8, and is mated next move.
const std::string kMatedInOne = "6k1/5Q2/6K1/8/8/8/8/8 b - - 0 1";
// Black is mated (Qg7#), and Black is stalemated.
const std::string kCheckmate = "6k1/6Q1/6K1/8/8/8/8/8 b - - 0 1";
const std::string kStalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
// A middlegame with both sides' pieces out.
const std::string kMiddlegame = "2r3k1/pp3ppp/2n1b3/8/3P4/2N1B3/PP3PPP/2R3K1 w - - 4 21";

// A bound on each wait for the engine: only a guard against a hang.
constexpr int kGuardMs = 30000;

// ------------------------------------------------------------ reading

// UCI's lines from engine to client.
bool IsUciLine(const std::string& line) {
  for (const char* prefix : {"id name ", "id author ", "option name ", "info ", "bestmove "}) {
    if (line.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return line == "uciok" || line == "readyok";
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// One "info depth ..." line of an iteration.
struct Info {
  int depth = -1;
  std::string score;  // "cp 25", "mate 2", "mate -1"
  std::string bound;  // "", "lowerbound" or "upperbound"
  long long time = -1, nodes = -1, nps = -1;
  std::vector<std::string> pv;
  std::string line;
};

std::vector<Info> InfoLines(const std::vector<std::string>& lines) {
  std::vector<Info> found;
  for (const std::string& line : lines) {
    if (line.compare(0, 11, "info depth ") != 0) continue;
    const std::vector<std::string> w = Words(line);
    Info info;
    info.line = line;
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (w[i] == "depth" && i + 1 < w.size()) info.depth = std::atoi(w[++i].c_str());
      else if (w[i] == "score" && i + 2 < w.size()) {
        info.score = w[i + 1] + " " + w[i + 2];
        i += 2;
      } else if (w[i] == "lowerbound" || w[i] == "upperbound") info.bound = w[i];
      else if (w[i] == "time" && i + 1 < w.size()) info.time = std::atoll(w[++i].c_str());
      else if (w[i] == "nodes" && i + 1 < w.size()) info.nodes = std::atoll(w[++i].c_str());
      else if (w[i] == "nps" && i + 1 < w.size()) info.nps = std::atoll(w[++i].c_str());
      else if (w[i] == "pv") {
        info.pv.assign(w.begin() + static_cast<long>(i) + 1, w.end());
        break;
      }
    }
    found.push_back(info);
  }
  return found;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
  return !Starting(lines, prefix).empty();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The total of the search statistics ("N nodes (int:...)"), one per
// search, as the xboard protocol and UCI (behind "info string") write it.
std::vector<long long> StatisticsNodes(const std::vector<std::string>& lines) {
  std::vector<long long> totals;
  for (std::string line : lines) {
    if (line.compare(0, 12, "info string ") == 0) line.erase(0, 12);
    long long n = 0;
    if (line.find(" nodes (int:") != std::string::npos &&
        std::sscanf(line.c_str(), "%lld", &n) == 1) {
      totals.push_back(n);
    }
  }
  return totals;
}

// ------------------------------------------------------------ sessions

struct Session {
  std::vector<std::string> lines;  // everything after the banner
  int status = -1;
};

// The lines after the banner. The banner's prompt waits for its newline,
// which comes once "uci" is read: that first empty line is the banner's.
std::vector<std::string> AfterBanner(const std::string& output) {
  const std::size_t at = output.find(kBannerEnd);
  EXPECT_NE(at, std::string::npos) << output;
  std::vector<std::string> lines =
      test::Lines(at == std::string::npos ? output : output.substr(at + kBannerEnd.size()));
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

// The binary on a script read from a regular file, in `workdir` (a fresh
// empty folder when empty).
Session RunScript(const std::string& input, const std::string& workdir = "") {
  const test::ProcessResult run = test::RunEngine(input, {}, workdir);
  Session s;
  s.status = run.status;
  s.lines = AfterBanner(run.output);
  return s;
}

void ExpectOnlyUciLines(const std::vector<std::string>& lines, const std::string& context) {
  for (const std::string& line : lines) {
    EXPECT_TRUE(IsUciLine(line)) << context << ": not a UCI line: '" << line << "'\n"
                                 << Joined(lines);
  }
}

// ------------------------------------------------------------ the board

// Plays a move given in coordinates on the in-process board when it is
// one of the generator's legal moves.
bool PlayLegalMove(const std::string& text) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  bool made = false;
  for (int i = 0; i < count && !made; ++i) {
    char written[kCoordinateMoveSize];
    FormatCoordinateMove(list[i], written);
    if (text == written) {
      MakeMove(list[i]);
      made = true;
    }
  }
  if (count != 0) FreeMoveList(list);
  return made;
}

int LegalMoveCount() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  if (count != 0) FreeMoveList(list);
  return count;
}

// Every variation of the info lines and the best move, replayed with the
// engine's own generator from the FEN: each move legal where it stands.
void ExpectLegalVariations(const std::string& fen, const std::vector<std::string>& lines,
                           const std::string& context) {
  for (const Info& info : InfoLines(lines)) {
    if (info.depth == 0) continue;
    EXPECT_FALSE(info.pv.empty()) << context << ": " << info.line;
    test::LoadFen(fen);
    for (const std::string& move : info.pv) {
      if (!PlayLegalMove(move)) {
        ADD_FAILURE() << context << ": " << move << " is no legal move in " << PositionToFullFen()
                      << "\n"
                      << info.line;
        break;
      }
    }
  }
  for (const std::string& line : Starting(lines, "bestmove ")) {
    const std::vector<std::string> w = Words(line);
    ASSERT_GE(w.size(), 2u) << line;
    test::LoadFen(fen);
    if (w[1] == "0000") {
      EXPECT_EQ(LegalMoveCount(), 0) << context << ": " << line;
    } else {
      EXPECT_TRUE(PlayLegalMove(w[1])) << context << ": " << line << " in " << fen;
    }
  }
  test::ResetEngineState();
}

// ------------------------------------------------------------ the handshake

TEST(Uci, TheHandshakeNamesTheEngineAndOffersItsOptions) {
  // Over a pipe, as a GUI starts it: the banner comes before any command.
  const std::string dir = test::MakeTempDir();
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, dir);
  ASSERT_TRUE(test::ReadUntilWithin(p, kBannerEnd, kGuardMs)) << p.transcript;
  p.pending.clear();
  test::Send(p, "uci\n");
  ASSERT_TRUE(test::ReadUntilWithin(p, "uciok\n", kGuardMs)) << p.transcript;
  std::vector<std::string> lines = test::Lines(p.pending);
  p.pending.clear();
  ASSERT_FALSE(lines.empty());
  if (lines.front().empty()) lines.erase(lines.begin());  // the banner's prompt's newline
  // The defaults without a quintar.ini are the built-in values.
  const std::vector<std::string> expected = {
      "id name Quintar 1.30",
      "id author T.Kestrel",
      "option name Hash type spin default 16 min 1 max 32768",
      "option name Clear Hash type button",
      "option name Replacement type combo default Big1 var New var Old var Deep var Big1 var "
      "BigAll",
      "option name Two-Level Table type check default true",
      "option name Pawn Value type spin default 80 min 1 max 1000",
      "option name Knight Value type spin default 325 min 0 max 2000",
      "option name Bishop Value type spin default 325 min 0 max 2000",
      "option name Rook Value type spin default 500 min 0 max 2000",
      "option name Queen Value type spin default 975 min 0 max 2000",
      "option name King Value type spin default 3200 min 0 max 10000",
      "option name Pawn Value Endgame type spin default 80 min 1 max 1000",
      "option name Knight Value Endgame type spin default 325 min 0 max 2000",
      "option name Bishop Value Endgame type spin default 325 min 0 max 2000",
      "option name Rook Value Endgame type spin default 500 min 0 max 2000",
      "option name Queen Value Endgame type spin default 975 min 0 max 2000",
      "option name King Value Endgame type spin default 3200 min 0 max 10000",
      "option name Castling Bonus type spin default 80 min -1000 max 1000",
      "option name Time Adjust type spin default 0 min 0 max 99",
      "option name Show Statistics type check default false",
      "uciok",
  };
  EXPECT_EQ(lines, expected) << p.transcript;
  // The engine does not ponder, so it offers no Ponder option.
  EXPECT_EQ(p.transcript.find("name Ponder"), std::string::npos);
  test::Send(p, "isready\n");
  EXPECT_TRUE(test::ReadUntilWithin(p, "readyok\n", kGuardMs)) << p.transcript;
  EXPECT_EQ(p.pending, "readyok\n");
  p.pending.clear();
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0) << p.transcript;
  EXPECT_EQ(p.pending, "") << "quit writes nothing";
}

TEST(Uci, TheFirstCommandChoosesTheProtocolForTheProcess) {
  struct Case {
    const char* input;
    const char* present;  // in the output
    const char* absent;   // nowhere in it
  };
  const Case cases[] = {
      // xboard stays as it is; a later "uci" does not switch.
      {"xboard\nprotover 2\nuci\nquit\n", "feature done=1\n", "id name"},
      {"ping 1\nuci\n", "pong 1\n", "uciok"},
      // Blanks around the word are no other command.
      {"  uci  \nisready\n", "\nuciok\nreadyok\n", "feature"},
      // "ucinewgame" first is no "uci".
      {"ucinewgame\nping 2\n", "pong 2\n", "uciok"},
  };
  for (const Case& c : cases) {
    const test::ProcessResult run = test::RunEngine(c.input);
    EXPECT_EQ(run.status, 0) << c.input;
    EXPECT_NE(run.output.find(c.present), std::string::npos) << c.input << run.output;
    EXPECT_EQ(run.output.find(c.absent), std::string::npos) << c.input << run.output;
  }
}

TEST(Uci, AfterUciEveryLineIsAUciLine) {
  // A session with every kind of remark the engine makes: the settings of
  // a new game, refused options, positions and moves, unknown commands and
  // words, the endgame, statistics, searches of each kind.
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*pawn_value 90\n*show_hash_stats 1\n*use_resign 1\n");
  const std::string input =
      "uci\ndebug on\nisready\nsetoption name Hash value 0\nsetoption name Nothing value 1\n"
      "setoption name Clear Hash\nsetoption name Replacement value Deep\nucinewgame\n"
      "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e3 zz\nregister later\nflip\n"
      "go depth 3 searchmoves e7e6 wibble\nposition fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
      "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4\ngo nodes 3000\n"
      "position fen " +
      kCheckmate + "\ngo depth 2\nposition fen " + kMateInTwo +
      "\ngo mate 2\nposition startpos\ngo movetime 200\ngo wtime 3000 btime 3000 movestogo 5\n"
      "stop\nponderhit\nposition\nsetoption\n";
  const Session s = RunScript(input, dir);
  EXPECT_EQ(s.status, 0);
  ExpectOnlyUciLines(s.lines, "busy session");
  EXPECT_EQ(Starting(s.lines, "bestmove ").size(), 6u) << Joined(s.lines);
  // The remarks are there, as info strings.
  for (const char* remark :
       {"info string unknown command flip: ignored", "info string go: 'searchmoves' ignored",
        "info string [Quintar] endgame reached", "info string Keepmethod   : Deep"}) {
    EXPECT_GE(Count(Joined(s.lines), std::string(remark) + "\n"), 1) << remark << Joined(s.lines);
  }
}

// ------------------------------------------------------------ options

// In-process: the lines of a UCI session read from a string in `dir`.
std::string RunUciLines(const std::string& input, const std::string& dir) {
  return test::WithInput(input, dir, [] { RunUciSession(); });
}

TEST(Uci, SetOptionTakesEachKindAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* lines;   // after "uci", followed by "ucinewgame"
    const char* remark;  // an info string line the engine writes, or ""
    int (*read)();       // the engine's setting after the new game
    int expected;
  };
  const auto pawn = [] { return MaterialSetting(kPawn, 0); };
  const auto pawnEndgame = [] { return MaterialSetting(kPawn, 1); };
  const auto knightEndgame = [] { return MaterialSetting(kKnight, 1); };
  const auto kingValue = [] { return MaterialSetting(kKing, 0); };
  const auto castling = [] { return castlingIncentive; };
  const auto share = [] { return timeAdjust; };
  const auto twoLevels = [] { return static_cast<int>(twoLevelTable); };
  const auto statistics = [] { return showHashStats; };
  const auto policy = [] { return static_cast<int>(Keepmethod); };
  const Case cases[] = {
      // Spins: inside the range, at its ends, outside it, not a number.
      {"setoption name Pawn Value value 100\n", "", pawn, 100},
      {"setoption name Pawn Value value 1\n", "", pawn, 1},
      {"setoption name Pawn Value value 0\n",
       "info string option Pawn Value: value '0' does not fit, keeping it as it was", pawn, 80},
      {"setoption name Pawn Value value 1001\n", "does not fit", pawn, 80},
      {"setoption name Pawn Value value 9x\n", "does not fit", pawn, 80},
      {"setoption name Pawn Value value\n", "does not fit", pawn, 80},
      {"setoption name Pawn Value value 99999999999999999999\n", "does not fit", pawn, 80},
      {"setoption name Knight Value Endgame value 2000\n", "", knightEndgame, 2000},
      {"setoption name King Value value 10001\n", "does not fit", kingValue, 3200},
      {"setoption name Castling Bonus value -1000\n", "", castling, -1000},
      {"setoption name Castling Bonus value -1001\n", "does not fit", castling, 80},
      {"setoption name Time Adjust value 99\n", "", share, 99},
      {"setoption name Time Adjust value 100\n", "does not fit", share, 0},
      // Names in any case; the last value given holds.
      {"setoption name TIME ADJUST value 40\nsetoption name time adjust value 50\n", "", share, 50},
      // A name that holds the word "value", in any case, and the longest
      // name that the words begin with.
      {"setoption name pawn value value 100\n", "", pawn, 100},
      {"setoption name PAWN VALUE VALUE 100\n", "", pawn, 100},
      {"setoption name Pawn Value Endgame value 90\n", "", pawn, 80},
      {"setoption name pawn value endgame value 90\n", "", pawnEndgame, 90},
      {"setoption  name   Time   Adjust   value   30 \n", "", share, 30},
      {"setoption name Pawn Value 100\n", "info string no option named Pawn Value 100: ignored",
       pawn, 80},
      // Checks.
      {"setoption name Two-Level Table value false\n", "", twoLevels, 0},
      {"setoption name Two-Level Table value false\nsetoption name Two-Level Table value true\n",
       "", twoLevels, 1},
      {"setoption name Two-Level Table value no\n", "does not fit", twoLevels, 1},
      {"setoption name Show Statistics value TRUE\n", "", statistics, 1},
      // The combo: each name, in any case; another word is refused.
      {"setoption name Replacement value New\n", "", policy, kKeepNew},
      {"setoption name Replacement value old\n", "", policy, kKeepOld},
      {"setoption name Replacement value Deep\n", "", policy, kKeepDeep},
      {"setoption name Replacement value BigAll\n", "", policy, kKeepBigAll},
      {"setoption name Replacement value Oldest\n", "does not fit", policy, kKeepBig1},
      // No such option, no name at all.
      {"setoption name Contempt value 10\n", "info string no option named Contempt: ignored", pawn,
       80},
      {"setoption value 10\n", "info string setoption without a name: ignored", pawn, 80},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    const std::string dir = test::MakeTempDir();
    const std::string out = RunUciLines(std::string("uci\n") + c.lines + "ucinewgame\n", dir);
    EXPECT_EQ(c.read(), c.expected) << c.lines << out;
    if (c.remark[0] != '\0') {
      EXPECT_NE(out.find(c.remark), std::string::npos) << c.lines << out;
    } else {
      EXPECT_EQ(out.find("does not fit"), std::string::npos) << c.lines << out;
      EXPECT_EQ(out.find("ignored"), std::string::npos) << c.lines << out;
    }
  }
  test::ResetEngineState();
}

TEST(Uci, QuintarIniGivesTheDefaultsAndASetValueHoldsOverIt) {
  // quintar.ini is read again at every new game; a value set by the client
  // holds over it for the process, and the file's values are the defaults
  // the options offer.
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini",
                  "*pawn_value 90\n*rook_value_endgame 550\n*castling_incentive 40\n"
                  "*time_adjust 20\n*Use_Big1 0\n*Use_Old 1\n*show_hash_stats 1\n");
  test::ResetEngineState();
  const std::string out = RunUciLines(
      "uci\nucinewgame\nsetoption name Pawn Value value 120\n"
      "setoption name Replacement value Deep\nsetoption name Show Statistics value false\n"
      "ucinewgame\nposition startpos moves e2e4\nucinewgame\nisready\n",
      dir);
  for (const char* line :
       {"option name Pawn Value type spin default 90 min 1 max 1000\n",
        "option name Rook Value Endgame type spin default 550 min 0 max 2000\n",
        "option name Castling Bonus type spin default 40 min -1000 max 1000\n",
        "option name Time Adjust type spin default 20 min 0 max 99\n",
        "option name Replacement type combo default Old var New var Old var Deep var Big1 var "
        "BigAll\n",
        "option name Show Statistics type check default true\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  }
  EXPECT_EQ(MaterialSetting(kPawn, 0), 120);
  EXPECT_EQ(MaterialSetting(kRook, 1), 550);  // the file's, not set by the client
  EXPECT_EQ(castlingIncentive, 40);
  EXPECT_EQ(timeAdjust, 20);
  EXPECT_EQ(Keepmethod, kKeepDeep);
  EXPECT_EQ(showHashStats, 0);
  EXPECT_EQ(Count(out, "info string Keepmethod   : Deep\n"), 2) << out;
  EXPECT_TRUE(out.size() > 8 && out.compare(out.size() - 8, 8, "readyok\n") == 0) << out;

  test::ResetEngineState();
}

// The slots of the whole table (both levels of every bucket) that hold
// anything, their stamps included.
long long FilledEntries() {
  long long filled = 0;
  for (u32 i = 0; ttBuckets != nullptr && i < (1u << nrTtBits); ++i) {
    for (int level = 0; level < 2; ++level) {
      const TtEntry e = TtSlot(i, level);
      if (e.checkAndInfo != 0 || e.keyHigh != 0 || e.moveAndScore != 0 || e.subtreeNodes != 0 ||
          e.searchStamp != 0) {
        ++filled;
      }
    }
  }
  return filled;
}

TEST(Uci, ClearHashEmptiesTheTable) {
  // In-process: a search fills the table, the button empties it and keeps
  // its size.
  test::ResetEngineState();
  const std::string dir = test::MakeTempDir();
  RunUciLines("uci\nposition fen " + kMiddlegame + "\ngo depth 4\n", dir);
  const int bits = nrTtBits;
  EXPECT_GT(FilledEntries(), 100);
  const std::string out = RunUciLines("setoption name clear hash\n", dir);
  EXPECT_EQ(out, "\ninfo string table cleared\n");
  EXPECT_EQ(FilledEntries(), 0);
  EXPECT_EQ(nrTtBits, bits);
  test::ResetEngineState();
  // The binary: the same search twice profits from the table the second
  // time, and not after the table is cleared.
  test::WriteFile(dir, "quintar.ini", "*show_hash_stats 1\n");
  const std::string go = "position fen " + kMiddlegame + "\ngo depth 5\n";
  const Session s = RunScript("uci\n" + go + go + "setoption name Clear Hash\n" + go, dir);
  EXPECT_EQ(s.status, 0);
  const std::vector<long long> nodes = StatisticsNodes(s.lines);
  ASSERT_EQ(nodes.size(), 3u) << Joined(s.lines);
  EXPECT_LT(nodes[1], nodes[0]) << Joined(s.lines);
  EXPECT_GT(nodes[2], nodes[1]) << Joined(s.lines);
}

TEST(Uci, HashIsAMemoryLimitForTheTable) {
  // The table each Hash value gives (entries of 20 bytes beside the
  // engine's own megabytes, which a sanitizer build has more of): within
  // the limit, larger for a larger one, never larger than the table of no
  // limit at the default; a value refused keeps that table.
  struct Case {
    const char* lines;
    long long megabytes;  // the limit, or 0 for none
    bool refused;
  };
  const Case cases[] = {
      {"", 0, false},
      {"setoption name Hash value 1\n", 1, false},
      {"setoption name Hash value 16\n", 16, false},
      {"setoption name hash value 64\n", 64, false},
      // Set after a game began: the table is made anew.
      {"ucinewgame\nsetoption name Hash value 256\n", 256, false},
      {"setoption name Hash value 0\n", 0, true},
      {"setoption name Hash value 32769\n", 0, true},
  };
  std::vector<long long> entries;
  for (const Case& c : cases) {
    const Session s = RunScript(std::string("uci\n") + c.lines + "ucinewgame\nisready\n");
    long long last = 0;
    for (const std::string& line : s.lines) {
      const std::size_t at = line.find("Initializing transposition table (");
      if (at != std::string::npos) last = std::atoll(line.c_str() + at + 34);
    }
    entries.push_back(last);
    EXPECT_GT(last, 0) << c.lines << Joined(s.lines);
    if (c.megabytes > 0) {
      EXPECT_LE(last * 20, c.megabytes << 20) << c.lines;
    }
    EXPECT_EQ(Joined(s.lines).find("does not fit") != std::string::npos, c.refused)
        << c.lines << Joined(s.lines);
  }
  EXPECT_EQ(entries[0], 524288);  // 10 MB without a limit
  EXPECT_EQ(entries[1], 256);     // the smallest table
  EXPECT_LE(entries[2], entries[0]);
  EXPECT_GT(entries[3], entries[2]);
  EXPECT_GT(entries[4], entries[3]);
  EXPECT_EQ(entries[5], entries[0]);
  EXPECT_EQ(entries[6], entries[0]);
  // A table size in quintar.ini holds over the option.
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*use_hashsize 12\n");
  const Session s = RunScript("uci\nsetoption name Hash value 64\nucinewgame\nisready\n", dir);
  EXPECT_NE(Joined(s.lines).find("info string option Hash: the table size comes from the command "
                                 "line or quintar.ini\n"),
            std::string::npos)
      << Joined(s.lines);
  EXPECT_NE(Joined(s.lines).find("(262144 entries * 20)"), std::string::npos) << Joined(s.lines);
  EXPECT_EQ(Joined(s.lines).find("(2097152 entries * 20)"), std::string::npos) << Joined(s.lines);
}

// ------------------------------------------------------------ positions

TEST(Uci, PositionsWithMovesAreTheGamesTheyName) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // "position" commands, in turn
    const char* fen;                 // the position afterwards
    const char* remark;              // an info string line of the engine, or ""
  };
  const Case cases[] = {
      {"both sides castle short",
       {"position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8"},
       "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w - - 6 5",
       ""},
      {"both sides castle long",
       {"position startpos moves d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8"},
       "2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/2KR1BNR w - - 8 6",
       ""},
      {"castling from a FEN, White first",
       {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8"},
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2",
       ""},
      {"castling from a FEN, Black first",
       {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8g8 e1c1"},
       "r4rk1/8/8/8/8/8/8/2KR3R b - - 2 2",
       ""},
      {"White takes en passant",
       {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6"},
       "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3",
       ""},
      {"Black takes en passant",
       {"position startpos moves a2a3 e7e5 a3a4 e5e4 d2d4 e4d3"},
       "rnbqkbnr/pppp1ppp/8/8/P7/3p4/1PP1PPPP/RNBQKBNR w KQkq - 0 4",
       ""},
      {"en passant from a FEN's square",
       {"position fen rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3 moves d4e3"},
       "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 4",
       ""},
      {"promotions, lower and upper case",
       {"position fen 8/P5k1/8/8/8/8/7p/4K3 w - - 0 1 moves a7a8q h2h1N"},
       "Q7/6k1/8/8/8/8/8/4K2n w - - 0 2",
       ""},
      {"under-promotions with and without a capture",
       {"position fen 1n6/P5k1/8/8/8/8/7p/4K3 w - - 0 1 moves a7b8R h2h1n"},
       "1R6/6k1/8/8/8/8/8/4K2n w - - 0 2",
       ""},
      {"bishop and rook promotions",
       {"position fen 8/P5k1/8/8/8/8/7p/4K3 w - - 0 1 moves a7a8b h2h1r"},
       "B7/6k1/8/8/8/8/8/4K2r w - - 0 2",
       ""},
      {"a game continued move by move",
       {"position startpos", "position startpos moves e2e4", "position startpos moves e2e4 e7e5",
        "position startpos moves e2e4 e7e5 g1f3", "position startpos moves e2e4 e7e5 g1f3 b8c6"},
       "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
       ""},
      {"a take-back: a shorter move list",
       {"position startpos moves e2e4 e7e5 g1f3", "position startpos moves e2e4"},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       ""},
      {"another move after a take-back",
       {"position startpos moves e2e4 e7e5 g1f3", "position startpos moves e2e4 c7c5"},
       "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
       ""},
      {"back to the start position",
       {"position startpos moves e2e4 e7e5", "position startpos"},
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       ""},
      {"a FEN game continued, then the start position's game",
       {"position fen " + kMiddlegame + " moves c3b5",
        "position fen " + kMiddlegame + " moves c3b5 a7a6", "position startpos moves g1f3"},
       "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1",
       ""},
      {"a FEN with extra blanks is the same game",
       {"position fen " + kMiddlegame + " moves c3b5",
        "position   fen  2r3k1/pp3ppp/2n1b3/8/3P4/2N1B3/PP3PPP/2R3K1   w - - 4 21  moves  c3b5 "
        "a7a6"},
       "2r3k1/1p3ppp/p1n1b3/1N6/3P4/4B3/PP3PPP/2R3K1 w - - 0 22",
       ""},
      // A GUI adjudicates draws: the game goes on after a repetition and
      // past fifty moves.
      {"a game goes on after a threefold repetition",
       {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4"},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 5",
       ""},
      {"a game goes on past fifty moves",
       {"position fen 4k3/8/8/8/8/8/R7/4K3 w - - 99 80 moves a2a3 e8d7"},
       "8/3k4/8/8/8/R7/8/4K3 w - - 101 81",
       ""},
      // Refused: the position stays the last good one.
      {"a FEN without kings",
       {"position startpos moves e2e4", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4"},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "info string position fen 8/8/8/8/8/8/8/8 w - - 0 1 refused (White has 0 kings, not one): "
       "the position stays as it was"},
      {"a FEN no game reaches",
       {"position startpos moves d2d4", "position fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1"},
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
       "refused"},
      {"a FEN of garbage",
       {"position startpos moves d2d4", "position fen hello world"},
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
       "refused"},
      {"no FEN at all",
       {"position startpos moves d2d4", "position fen"},
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
       "info string position fen without a FEN: the position stays as it was"},
      {"neither startpos nor fen",
       {"position startpos moves d2d4", "position e2e4"},
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
       "info string position needs startpos or fen: the position stays as it was"},
      {"a word where moves belongs",
       {"position startpos moves d2d4", "position startpos e2e4"},
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
       "info string position: 'e2e4' where 'moves' belongs: the position stays as it was"},
      {"a move that cannot be played, and the moves after it",
       {"position startpos moves e2e4 e7e5 e1g1 g1f3"},
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
       "info string position: move 3 (e1g1) cannot be played; the position is the one before it"},
      {"a first move that cannot be played",
       {"position startpos moves e2e5"},
       kStartFen.c_str(),
       "info string position: move 1 (e2e5) cannot be played; the position is the one before it"},
      {"a pawn moved to the last rank without a piece",
       {"position fen 8/P5k1/8/8/8/8/8/4K3 w - - 0 1 moves a7a8"},
       "8/P5k1/8/8/8/8/8/4K3 w - - 0 1",
       "cannot be played"},
      {"a promotion to a king",
       {"position fen 8/P5k1/8/8/8/8/8/4K3 w - - 0 1 moves a7a8k"},
       "8/P5k1/8/8/8/8/8/4K3 w - - 0 1",
       "cannot be played"},
      {"a bad move in a game continued",
       {"position startpos moves e2e4 e7e5", "position startpos moves e2e4 e7e5 g1f3 g1f3"},
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
       "info string position: move 4 (g1f3) cannot be played; the position is the one before it"},
      {"the game goes on after a refused move",
       {"position startpos moves e2e4 e7e5 xx", "position startpos moves e2e4 e7e5 g1f3"},
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
       "cannot be played"},
      {"a move after the end of the game",
       {"position fen " + kCheckmate + " moves g8h8"},
       kCheckmate.c_str(),
       "cannot be played"},
  };
  for (const Case& c : cases) {
    test::ResetEngineState();
    std::string input = "uci\n";
    for (const std::string& line : c.lines) input += line + "\n";
    const std::string out = RunUciLines(input, test::MakeTempDir());
    EXPECT_EQ(PositionToFullFen(), c.fen) << c.name << "\n" << out;
    if (c.remark[0] != '\0') {
      EXPECT_NE(out.find(c.remark), std::string::npos) << c.name << "\n" << out;
    } else {
      EXPECT_EQ(out.find("refused"), std::string::npos) << c.name << "\n" << out;
      EXPECT_EQ(out.find("cannot be played"), std::string::npos) << c.name << "\n" << out;
    }
  }
  test::ResetEngineState();
}

// A game of 150 plies (python-chess's random legal moves, seeded): its
// "position" line is 774 characters long.
const char* const kLongGame =
    "b1c3 d7d6 f2f3 e7e5 h2h4 b7b5 b2b4 d8g5 a2a4 f7f6 c3a2 f8e7 a4a5 d6d5 a5a6 c8h3 e1f2 b8a6 "
    "h1h3 e7d6 g2g3 g5f5 d2d3 f5h3 f1h3 h7h5 e2e3 c7c5 h3f5 e8f8 f2e2 d6c7 f5g4 g7g5 b4c5 h5g4 "
    "h4h5 f6f5 e3e4 g8e7 f3f4 d5e4 c5c6 f8g7 c1a3 h8h7 d3e4 g7g8 d1d2 a8f8 c2c4 g5f4 e2f1 h7g7 "
    "f1g2 f8e8 d2d1 g8h7 h5h6 f5e4 c4c5 f4f3 g1f3 e8a8 h6g7 a6c5 f3e1 a7a5 d1c1 e7c6 g2h1 c5b3 "
    "c1c6 b5b4 c6c4 b3d4 c4d4 h7h6 d4b4 h6g7 e1d3 a8h8 h1g2 e4e3 b4g4 g7h6 d3e5 e3e2 a1c1 e2e1q "
    "c1c7 e1g3 g2g3 h8a8 g4e4 a8b8 e4h1 h6g5 h1h7 a5a4 c7f7 b8b1 h7b1 g5h5 f7f3 h5h6 g3f2 h6g5 "
    "b1d1 g5h5 d1a4 h5h6 a4a7 h6g5 f3g3 g5f6 a7e7 f6f5 e7a7 f5e5 a3c5 e5f5 c5b4 f5e5 a2c3 e5f6 "
    "a7a3 f6f7 a3a4 f7f6 g3g8 f6f5 f2g2 f5f4 a4a2 f4e5 g8d8 e5f6 d8f8 f6g7 f8g8 g7f6 c3b5 f6e5 "
    "b5a3 e5e4 a2c2 e4f4 g8b8 f4e3";
const char* const kLongGameEnd = "1R6/8/8/8/1B6/N3k3/2Q3K1/8 w - - 30 76";

TEST(Uci, AVeryLongPositionLineIsKeptWhole) {
  const std::string line = std::string("position startpos moves ") + kLongGame;
  ASSERT_EQ(line.size(), 774u);
  // Read through the engine's input lines, in-process: the whole game.
  test::ResetEngineState();
  const std::string out = RunUciLines("uci\n" + line + "\nisready\n", test::MakeTempDir());
  EXPECT_EQ(PositionToFullFen(), kLongGameEnd) << out;
  EXPECT_EQ(out.find("cannot be played"), std::string::npos) << out;
  test::ResetEngineState();
  // The binary over a pipe, as a GUI sends it after the handshake, the
  // line written in pieces: its search is of the game's last position.
  const std::string dir = test::MakeTempDir();
  test::EngineProcess p = test::StartEngine(QUINTAR_BINARY, dir);
  test::Send(p, "uci\n");
  ASSERT_TRUE(test::ReadUntilWithin(p, "uciok\n", kGuardMs)) << p.transcript;
  test::Send(p, line.substr(0, 300));
  usleep(20000);
  test::Send(p, line.substr(300, 300));
  usleep(20000);
  test::Send(p, line.substr(600) + "\ngo depth 3\n");
  ASSERT_TRUE(test::ReadUntilWithin(p, "bestmove ", kGuardMs)) << p.transcript;
  ASSERT_TRUE(test::ReadUntilWithin(p, "\n", kGuardMs)) << p.transcript;
  test::Send(p, "quit\n");
  EXPECT_EQ(test::FinishEngine(p), 0);
  const std::vector<std::string> lines = AfterBanner(p.transcript);
  ExpectOnlyUciLines(lines, "long line");
  EXPECT_EQ(p.transcript.find("cannot be played"), std::string::npos) << p.transcript;
  ExpectLegalVariations(kLongGameEnd, lines, "long line");
}

// The same line right behind "uci", as a script or a pipe that writes the
// whole session at once sends it: the look at the first line, before the
// protocol is chosen, must not cut the lines that have arrived with it to
// the xboard protocol's 255 characters (it once cut this game off at its
// 47th move).
TEST(Uci, AVeryLongPositionLineRightBehindUciIsKeptWhole) {
  const Session s =
      RunScript(std::string("uci\nposition startpos moves ") + kLongGame + "\ngo depth 1\n");
  EXPECT_EQ(Joined(s.lines).find("cannot be played"), std::string::npos) << Joined(s.lines);
  ExpectLegalVariations(kLongGameEnd, s.lines, "long line behind uci");
}

TEST(Uci, AGameGoingOnSearchesAsTheSameGameSentWhole) {
  // The same search after the game sent whole, move by move, and after a
  // take-back from a longer game: the same lines (the clock aside) and move.
  const std::string moves = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6";
  const std::string whole = "uci\nposition startpos moves " + moves + "\n";
  std::string stepwise = "uci\nposition startpos\n";
  std::string played;
  for (const std::string& move : Words(moves)) {
    played += (played.empty() ? "" : " ") + move;
    stepwise += "position startpos moves " + played + "\n";
  }
  const std::string takeBack = "uci\nposition startpos moves " + moves +
                               " b5a4 g8f6\nposition startpos moves " + moves + "\n";
  const std::string go = "go depth 6\n";
  std::vector<std::vector<std::string>> searches;
  for (const std::string& input : {whole, stepwise, takeBack}) {
    const Session s = RunScript(input + go);
    EXPECT_EQ(s.status, 0);
    std::vector<std::string> search;
    for (const Info& info : InfoLines(s.lines)) {
      search.push_back(std::to_string(info.depth) + " " + info.score + " " + info.bound + " " +
                       std::to_string(info.nodes) + " " + Joined(info.pv));
    }
    const std::vector<std::string> best = Starting(s.lines, "bestmove ");
    ASSERT_EQ(best.size(), 1u) << Joined(s.lines);
    search.push_back(best[0]);
    searches.push_back(search);
  }
  EXPECT_GT(searches[0].size(), 6u);
  EXPECT_EQ(searches[1], searches[0]) << "move by move";
  EXPECT_EQ(searches[2], searches[0]) << "after a take-back";
}

// ------------------------------------------------------------ go

TEST(Uci, GoReadsEachLimitWithItsNumber) {
  struct Case {
    const char* line;
    GoLimits expected;
    int unknown;
    const char* first;  // the first word ignored
  };
  const auto limits = [](auto set) {
    GoLimits l;
    set(l);
    return l;
  };
  const Case cases[] = {
      {"go", GoLimits{}, 0, ""},
      {"go wtime 1000 btime 2000 winc 10 binc 20 movestogo 7", limits([](GoLimits& l) {
         l.clockMs[kWhite] = 1000, l.clockMs[kBlack] = 2000;
         l.incrementMs[kWhite] = 10, l.incrementMs[kBlack] = 20, l.movesToGo = 7;
       }),
       0, ""},
      {"go movetime 300 depth 4 nodes 5000 mate 3",
       limits([](GoLimits& l) { l.moveTimeMs = 300, l.depth = 4, l.nodes = 5000, l.mate = 3; }), 0,
       ""},
      {"go infinite", limits([](GoLimits& l) { l.infinite = true; }), 0, ""},
      {"go ponder wtime 5 btime 6",
       limits([](GoLimits& l) { l.ponder = true, l.clockMs[kWhite] = 5, l.clockMs[kBlack] = 6; }),
       0, ""},
      // Times below zero are empty clocks; other numbers are kept.
      {"go wtime -20 btime -1 winc -5 movetime -3 depth -2", limits([](GoLimits& l) {
         l.clockMs[kWhite] = 0, l.clockMs[kBlack] = 0, l.incrementMs[kWhite] = 0;
         l.moveTimeMs = 0, l.depth = -2;
       }),
       0, ""},
      // A limit without its number is a word ignored; the next word is read.
      {"go depth infinite", limits([](GoLimits& l) { l.infinite = true; }), 1, "depth"},
      {"go nodes 12x depth 3", limits([](GoLimits& l) { l.depth = 3; }), 2, "nodes"},
      {"go searchmoves e2e4 d2d4 depth 2", limits([](GoLimits& l) { l.depth = 2; }), 1,
       "searchmoves"},
      {"go fast\n", GoLimits{}, 1, "fast"},
      {"go nodes 99999999999999999999",
       limits([](GoLimits& l) { l.nodes = 9223372036854775807LL; }), 0, ""},
  };
  for (const Case& c : cases) {
    GoLimits read;
    char unknown[kUnknownWordSize];
    EXPECT_EQ(ParseGoLimits(c.line, &read, unknown), c.unknown) << c.line;
    EXPECT_STREQ(unknown, c.first) << c.line;
    const GoLimits& e = c.expected;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(read.clockMs[side], e.clockMs[side]) << c.line;
      EXPECT_EQ(read.incrementMs[side], e.incrementMs[side]) << c.line;
    }
    EXPECT_EQ(read.movesToGo, e.movesToGo) << c.line;
    EXPECT_EQ(read.moveTimeMs, e.moveTimeMs) << c.line;
    EXPECT_EQ(read.depth, e.depth) << c.line;
    EXPECT_EQ(read.nodes, e.nodes) << c.line;
    EXPECT_EQ(read.mate, e.mate) << c.line;
    EXPECT_EQ(read.infinite, e.infinite) << c.line;
    EXPECT_EQ(read.ponder, e.ponder) << c.line;
  }
}

TEST(Uci, EveryLimitOfGoEndsTheSearchWithALegalBestMove) {
  struct Case {
    const char* name;
    std::string fen;
    const char* go;
    int depth;          // the deepest info line's depth, or -1 for any
    const char* score;  // the last info line's score, or ""
    const char* best;   // the move, or "" for any legal one
    long long maxTime;  // the last info line's time at most (the run's, with a
                        // second or two to start and end), or -1
    bool lines = true;  // info lines come
  };
  const Case cases[] = {
      {"depth 1", kStartFen, "go depth 1", 1, "", "", -1},
      {"depth 5", kMiddlegame, "go depth 5", 5, "", "", -1},
      {"depth 4, Black", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3",
       "go depth 4", 4, "", "", -1},
      {"a depth beyond the deepest", kMatedInOne, "go depth 1000 nodes 20000", -1, "mate -1",
       "g8h8", -1},
      {"nodes", kMiddlegame, "go nodes 20000", -1, "", "", -1},
      {"mate in two", kMateInTwo, "go mate 2", 3, "mate 2", "", -1},
      {"mate in two by depth", kMateInTwo, "go depth 5", 5, "mate 2", "", -1},
      // The search ends early once its only move loses.
      {"mated in one", kMatedInOne, "go depth 4", -1, "mate -1", "g8h8", -1},
      {"movetime", kMiddlegame, "go movetime 300", -1, "", "", 300 + 1000},
      {"White's clock", kMiddlegame, "go wtime 2000 btime 1000", -1, "", "", 2000},
      {"Black's clock with increments",
       "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3",
       "go wtime 500 btime 3000 winc 100 binc 200", -1, "", "", 3000},
      {"moves to go", kMiddlegame, "go wtime 4000 btime 4000 movestogo 20", -1, "", "", 4000},
      // Under a second on the clock: still a searched move, and no more
      // than the clock has. With next to nothing left the move may come
      // before a line does.
      {"half a second left", kMiddlegame, "go wtime 500 btime 500", -1, "", "", 500},
      {"a clock nearly spent", kMiddlegame, "go wtime 30 btime 30", -1, "", "", 30, false},
      {"a clock spent", kMiddlegame, "go wtime 0 btime 0", -1, "", "", 30, false},
      // A match runner's time margin lets the clock fall below zero: an
      // empty clock, not none at all (which would think for seconds).
      {"a clock below zero", kMiddlegame, "go wtime -100 btime 5000", -1, "", "", 30, false},
      {"an unknown word", kStartFen, "go depth 2 fast", 2, "", "", -1},
      {"searchmoves ignored", kStartFen, "go searchmoves e2e4 d2d4 depth 2", 2, "", "", -1},
  };
  for (const Case& c : cases) {
    const test::Clock::time_point start = test::Clock::now();
    const Session s = RunScript("uci\nposition fen " + c.fen + "\n" + c.go + "\n");
    const int ms = test::MillisecondsSince(start);
    const std::string context = std::string(c.name) + "\n" + Joined(s.lines);
    if (c.maxTime >= 0) {
      EXPECT_LT(ms, c.maxTime + 2000) << context;
    }
    EXPECT_EQ(s.status, 0) << context;
    ExpectOnlyUciLines(s.lines, c.name);
    const std::vector<std::string> best = Starting(s.lines, "bestmove ");
    ASSERT_EQ(best.size(), 1u) << context;
    // Nothing of the search after its move.
    const auto at = std::find(s.lines.begin(), s.lines.end(), best[0]);
    EXPECT_FALSE(Has(std::vector<std::string>(at, s.lines.end()), "info depth")) << context;
    const std::vector<Info> infos = InfoLines(s.lines);
    if (!c.lines && infos.empty()) {
      ExpectLegalVariations(c.fen, s.lines, c.name);
      continue;
    }
    ASSERT_FALSE(infos.empty()) << context;
    const Info& last = infos.back();
    int deepest = 0;
    for (const Info& info : infos) {
      deepest = std::max(deepest, info.depth);
      EXPECT_GE(info.time, 0) << info.line;
      EXPECT_GT(info.nodes, 0) << info.line;
      EXPECT_GE(info.nps, 0) << info.line;
    }
    if (c.depth >= 0) {
      EXPECT_EQ(deepest, c.depth) << context;
    }
    if (c.score[0] != '\0') {
      EXPECT_EQ(last.score, c.score) << context;
    }
    if (c.best[0] != '\0') {
      EXPECT_EQ(best[0], std::string("bestmove ") + c.best) << context;
    }
    if (c.maxTime >= 0) {
      EXPECT_LE(last.time, c.maxTime) << context;
    }
    // The best move leads the last variation.
    EXPECT_EQ("bestmove " + last.pv.front(), best[0]) << context;
    ExpectLegalVariations(c.fen, s.lines, c.name);
  }
  // Unknown words are named.
  const Session s = RunScript("uci\ngo depth 2 fast\ngo depth\n");
  EXPECT_NE(Joined(s.lines).find("info string go: 'fast' ignored\n"), std::string::npos);
  EXPECT_NE(Joined(s.lines).find("info string go: 'depth' ignored\n"), std::string::npos);
}

TEST(Uci, ANodeLimitIsMetAsTheXboardNodeBudgetIsAndRepeats) {
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*show_hash_stats 1\n");
  for (const long long nodes : {1000LL, 25000LL, 120000LL}) {
    const std::string n = std::to_string(nodes);
    const Session first =
        RunScript("uci\nposition fen " + kMiddlegame + "\ngo nodes " + n + "\n", dir);
    const Session again =
        RunScript("uci\nposition fen " + kMiddlegame + "\ngo nodes " + n + "\n", dir);
    // xboard: "nps 1" and "st N" give a budget of N nodes.
    const test::ProcessResult xboard = test::RunEngine(
        "xboard\nprotover 2\nnew\nforce\nsetboard " + kMiddlegame + "\nnps 1\nst " + n + "\ngo\n",
        {}, dir);
    const std::vector<long long> uciNodes = StatisticsNodes(first.lines);
    const std::vector<long long> xboardNodes = StatisticsNodes(test::Lines(xboard.output));
    ASSERT_EQ(uciNodes.size(), 1u) << Joined(first.lines);
    ASSERT_EQ(xboardNodes.size(), 1u) << xboard.output;
    EXPECT_EQ(uciNodes[0], xboardNodes[0]) << n;
    EXPECT_GE(uciNodes[0], nodes);
    EXPECT_LE(uciNodes[0], nodes + 64) << "the limit is met within a few nodes";
    // The same lines again, apart from the clock.
    const std::vector<Info> a = InfoLines(first.lines), b = InfoLines(again.lines);
    ASSERT_EQ(a.size(), b.size()) << n;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].depth, b[i].depth);
      EXPECT_EQ(a[i].score, b[i].score);
      EXPECT_EQ(a[i].nodes, b[i].nodes);
      EXPECT_EQ(a[i].pv, b[i].pv);
      EXPECT_LE(a[i].nodes, nodes);
    }
    EXPECT_EQ(Starting(first.lines, "bestmove "), Starting(again.lines, "bestmove "));
    const std::vector<std::string> played = test::Replies(xboard.output, "move ");
    ASSERT_EQ(played.size(), 1u) << xboard.output;
    EXPECT_EQ(Starting(first.lines, "bestmove ")[0], "best" + played[0]) << xboard.output;
  }
}

TEST(Uci, NoLegalMoveGivesBestmove0000) {
  struct Case {
    std::string fen;
    const char* go;
    const char* depthZero;
  };
  const Case cases[] = {
      {kCheckmate, "go depth 3", "info depth 0 score mate 0"},
      {kCheckmate, "go wtime 1000 btime 1000", "info depth 0 score mate 0"},
      {kStalemate, "go movetime 100", "info depth 0 score cp 0"},
      {kStalemate, "go nodes 100", "info depth 0 score cp 0"},
  };
  for (const Case& c : cases) {
    const Session s = RunScript("uci\nposition fen " + c.fen + "\n" + c.go + "\n");
    EXPECT_EQ(s.status, 0);
    ExpectOnlyUciLines(s.lines, c.fen);
    std::vector<std::string> tail;
    for (const std::string& line : s.lines) {
      if (line.compare(0, 12, "info string ") != 0) tail.push_back(line);
    }
    tail.erase(tail.begin(), tail.end() - std::min<std::size_t>(2, tail.size()));
    EXPECT_EQ(tail, (std::vector<std::string>{c.depthZero, "bestmove 0000"})) << c.fen << "\n"
                                                                              << Joined(s.lines);
  }
}

TEST(Uci, AScriptEndsTheSearchesThatOnlyItsInputEnds) {
  // A regular file as standard input: a search with a limit runs to it
  // whatever lines follow, and an infinite or pondering one ends at the
  // script's "stop", its next search or its end (within a guard of a
  // minute: without the look at the script it would run for hours).
  struct Case {
    const char* lines;  // after the position
    int bestMoves;
    int deepest;  // the deepest info line at least this deep
    const char* last;
  };
  const Case cases[] = {
      {"go infinite\nstop\nisready\n", 1, 1, "readyok"},
      {"go ponder\nponderhit\n", 1, 1, ""},
      {"go infinite\n", 1, 1, ""},
      {"go infinite\nposition startpos moves e2e4\ngo depth 2\n", 2, 2, ""},
      {"go depth 5\nstop\nisready\n", 1, 5, "readyok"},
      {"go nodes 200000\nstop\n", 1, 5, ""},
  };
  for (const Case& c : cases) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir, "stdin.txt", std::string("uci\nposition startpos\n") + c.lines);
    const std::string command = "cd '" + dir +
                                "' && QUINTAR_KEY_SEED=" + std::to_string(test::kTestKeySeed) +
                                " timeout 60 '" QUINTAR_BINARY "' < stdin.txt > stdout.txt 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.lines << " ended with " << raw;
    std::ifstream in(dir + "/stdout.txt");
    std::stringstream output;
    output << in.rdbuf();
    const std::vector<std::string> lines = AfterBanner(output.str());
    ExpectOnlyUciLines(lines, c.lines);
    EXPECT_EQ(Starting(lines, "bestmove ").size(), static_cast<std::size_t>(c.bestMoves))
        << c.lines << Joined(lines);
    int deepest = 0;
    for (const Info& info : InfoLines(lines)) deepest = std::max(deepest, info.depth);
    EXPECT_GE(deepest, c.deepest) << c.lines << Joined(lines);
    if (c.last[0] != '\0') {
      EXPECT_TRUE(Has(lines, c.last)) << c.lines << Joined(lines);
    }
  }
}

// ------------------------------------------------------------ both protocols

TEST(Uci, FixedDepthSearchesCountTheNodesOfTheXboardProtocol) {
  struct Case {
    std::string fen;
    int depth;
  };
  const Case cases[] = {
      {kStartFen, 6},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3", 6},
      {kMiddlegame, 6},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
      {"8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50", 8},  // the endgame
  };
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir, "quintar.ini", "*show_hash_stats 1\n");
  for (const Case& c : cases) {
    const std::string d = std::to_string(c.depth);
    const test::ProcessResult xboard = test::RunEngine(
        "xboard\nprotover 2\nnew\nforce\nsetboard " + c.fen + "\npost\nsd " + d + "\ngo\n", {},
        dir);
    const Session uci = RunScript("uci\nposition fen " + c.fen + "\ngo depth " + d + "\n", dir);
    const std::vector<long long> xboardNodes = StatisticsNodes(test::Lines(xboard.output));
    const std::vector<long long> uciNodes = StatisticsNodes(uci.lines);
    ASSERT_EQ(xboardNodes.size(), 1u) << xboard.output;
    ASSERT_EQ(uciNodes.size(), 1u) << Joined(uci.lines);
    EXPECT_EQ(uciNodes[0], xboardNodes[0]) << c.fen;
    // Each thinking line of the xboard protocol is an info line, in turn
    // (UCI has one more whenever another root move becomes the best).
    const std::vector<Info> infos = InfoLines(uci.lines);
    std::size_t next = 0;
    int thinking = 0;
    for (const std::string& line : test::Lines(xboard.output)) {
      int depth = 0, score = 0, centiseconds = 0;
      long long nodes = 0;
      int used = 0;
      if (std::sscanf(line.c_str(), " %d %d %d %lld%n", &depth, &score, &centiseconds, &nodes,
                      &used) != 4) {
        continue;
      }
      ++thinking;
      const std::vector<std::string> pv = Words(line.substr(static_cast<std::size_t>(used)));
      while (next < infos.size() &&
             !(infos[next].depth == depth && infos[next].nodes == nodes && infos[next].pv == pv)) {
        ++next;
      }
      ASSERT_LT(next, infos.size()) << c.fen << ": no info line for '" << line << "'\n"
                                    << Joined(uci.lines);
      const bool mate = score >= 100000 || score <= -100000;
      if (!mate) {
        EXPECT_EQ(infos[next].score, "cp " + std::to_string(score)) << line;
      }
      ++next;
    }
    EXPECT_GE(thinking, c.depth) << xboard.output;
    const std::vector<std::string> played = test::Replies(xboard.output, "move ");
    ASSERT_EQ(played.size(), 1u) << xboard.output;
    EXPECT_EQ(Starting(uci.lines, "bestmove "), std::vector<std::string>{"best" + played[0]})
        << c.fen;
    ExpectLegalVariations(c.fen, uci.lines, c.fen);
  }
}

// ------------------------------------------------------------ a live client

// The engine over a pipe after the handshake.
struct LiveEngine {
  test::EngineProcess p;
  std::vector<std::string> lines;  // every line read so far after the handshake

  explicit LiveEngine(const std::string& position) {
    p = test::StartEngine(QUINTAR_BINARY, test::MakeTempDir());
    test::Send(p, "uci\n");
    EXPECT_TRUE(test::ReadUntilWithin(p, "uciok\n", kGuardMs)) << p.transcript;
    p.pending.erase(0, p.pending.find("uciok\n") + 6);
    test::Send(p, position + "\n");
  }

  // Reads lines until one starts with `prefix`; returns those read, that
  // one last (nothing more when the engine ends or hangs).
  std::vector<std::string> Until(const std::string& prefix) {
    std::vector<std::string> read;
    const test::Clock::time_point start = test::Clock::now();
    std::string line;
    while (test::MillisecondsSince(start) < kGuardMs && test::NextLine(p, &line)) {
      read.push_back(line);
      lines.push_back(line);
      if (line.compare(0, prefix.size(), prefix) == 0) return read;
    }
    ADD_FAILURE() << "no line starting with '" << prefix << "'\n" << p.transcript;
    return read;
  }

  // The exit status once the engine has ended by itself (-1 when it is
  // still running after the guard: it is then killed).
  int Exit() {
    while (test::ReadUntilWithin(p, std::string(1, '\0'), kGuardMs)) {
    }
    for (const std::string& line : test::Lines(p.pending)) lines.push_back(line);
    p.pending.clear();
    int status = 0;
    const test::Clock::time_point start = test::Clock::now();
    while (waitpid(p.pid, &status, WNOHANG) != p.pid) {
      if (test::MillisecondsSince(start) < kGuardMs) {
        usleep(10000);
        continue;
      }
      kill(p.pid, SIGKILL);
      waitpid(p.pid, &status, 0);
      p.pid = -1;
      return -1;
    }
    p.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ~LiveEngine() {
    if (p.pid > 0) {
      if (p.toEngine >= 0) test::Send(p, "quit\n");
      EXPECT_EQ(test::FinishEngine(p), 0) << p.transcript;
    } else {
      if (p.toEngine >= 0) close(p.toEngine);
      close(p.fromEngine);
    }
  }
};

TEST(Uci, StopEndsAnInfiniteSearchAtOnce) {
  for (const char* go : {"go infinite", "go ponder", "go ponder wtime 1000 btime 1000",
                         "go depth 60", "go nodes 4000000000", "go movetime 600000"}) {
    LiveEngine e("position fen " + kMiddlegame);
    test::Send(e.p, std::string(go) + "\n");
    // Well into the search (depth 4), then stop: the best move comes.
    for (;;) {
      const std::vector<std::string> read = e.Until("info depth ");
      if (read.empty() || Has(read, "bestmove")) break;
      if (InfoLines({read.back()}).front().depth >= 4) break;
    }
    EXPECT_FALSE(Has(e.lines, "bestmove")) << go << "\n" << Joined(e.lines);
    const test::Clock::time_point sent = test::Clock::now();
    test::Send(e.p, "stop\n");
    const std::vector<std::string> read = e.Until("bestmove ");
    EXPECT_LT(test::MillisecondsSince(sent), kGuardMs) << go;
    ASSERT_FALSE(read.empty()) << go;
    EXPECT_EQ(Starting(e.lines, "bestmove ").size(), 1u) << go << Joined(e.lines);
    // The move is the one the last line shows.
    const std::vector<Info> infos = InfoLines(e.lines);
    ASSERT_FALSE(infos.empty()) << go;
    EXPECT_EQ(read.back(), "bestmove " + infos.back().pv.front()) << go << Joined(e.lines);
    // Answered, and ready for the next command.
    test::Send(e.p, "isready\n");
    EXPECT_EQ(e.Until("readyok"), std::vector<std::string>{"readyok"}) << go;
    ExpectOnlyUciLines(e.lines, go);
    ExpectLegalVariations(kMiddlegame, e.lines, go);
  }
}

TEST(Uci, IsReadyIsAnsweredDuringASearch) {
  for (const char* go : {"go infinite", "go depth 60"}) {
    LiveEngine e("position fen " + kMiddlegame);
    test::Send(e.p, std::string(go) + "\n");
    e.Until("info depth ");
    for (int i = 0; i < 3; ++i) {
      test::Send(e.p, "isready\n");
      const std::vector<std::string> read = e.Until("readyok");
      EXPECT_FALSE(Has(read, "bestmove")) << go << "\n" << Joined(read);
    }
    test::Send(e.p, "stop\n");
    e.Until("bestmove ");
    ExpectOnlyUciLines(e.lines, go);
  }
}

TEST(Uci, PonderhitPlaysTheMoveOfThePonderSearch) {
  LiveEngine e("position startpos moves e2e4");
  test::Send(e.p, "go ponder wtime 100000 btime 100000\n");
  e.Until("info depth 3");
  test::Send(e.p, "ponderhit\n");
  const std::vector<std::string> read = e.Until("bestmove ");
  ASSERT_FALSE(read.empty());
  test::Send(e.p, "isready\n");
  e.Until("readyok");
  EXPECT_EQ(Starting(e.lines, "bestmove ").size(), 1u) << Joined(e.lines);
  ExpectLegalVariations("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", e.lines,
                        "ponderhit");
}

TEST(Uci, AnInfiniteSearchThatEndsByItselfWaitsForStop) {
  // No legal move: the search is over at once, but UCI wants the move only
  // after "stop".
  for (const std::string& fen : {kCheckmate, kStalemate}) {
    LiveEngine e("position fen " + fen);
    test::Send(e.p, "go infinite\n");
    e.Until("info depth 0");
    test::Send(e.p, "isready\n");
    const std::vector<std::string> read = e.Until("readyok");
    EXPECT_FALSE(Has(read, "bestmove")) << fen << Joined(read);
    test::Send(e.p, "stop\n");
    EXPECT_EQ(e.Until("bestmove "), std::vector<std::string>{"bestmove 0000"}) << fen;
  }
  // A client that sends the next search without its "stop" still gets the
  // move of each.
  LiveEngine e("position startpos");
  test::Send(e.p, "go infinite\n");
  e.Until("info depth 2");
  test::Send(e.p, "position startpos moves e2e4\ngo depth 2\n");
  e.Until("bestmove ");
  e.Until("bestmove ");
  test::Send(e.p, "isready\n");
  e.Until("readyok");
  const std::vector<std::string> best = Starting(e.lines, "bestmove ");
  ASSERT_EQ(best.size(), 2u) << Joined(e.lines);
  test::LoadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_TRUE(PlayLegalMove(best[1].substr(9))) << "the second search is Black's: " << best[1];
  test::ResetEngineState();
}

TEST(Uci, QuitAndTheEndOfInputEndASearch) {
  struct Case {
    const char* name;
    const char* go;
    bool quit;      // "quit", or the end of input
    bool bestmove;  // a best move comes before the engine ends
  };
  const Case cases[] = {
      {"quit during an infinite search", "go infinite", true, false},
      {"quit during a timed search", "go wtime 600000 btime 600000", true, false},
      {"end of input during an infinite search", "go infinite", false, true},
      {"end of input during a deep search", "go depth 60", false, true},
  };
  for (const Case& c : cases) {
    LiveEngine e("position fen " + kMiddlegame);
    test::Send(e.p, std::string(c.go) + "\n");
    e.Until("info depth 3");
    const test::Clock::time_point sent = test::Clock::now();
    if (c.quit) {
      test::Send(e.p, "quit\n");
    } else {
      close(e.p.toEngine);
      e.p.toEngine = -1;
    }
    EXPECT_EQ(e.Exit(), 0) << c.name << "\n" << e.p.transcript;
    EXPECT_LT(test::MillisecondsSince(sent), kGuardMs) << c.name;
    if (c.bestmove) {
      EXPECT_EQ(Starting(e.lines, "bestmove ").size(), 1u) << c.name << Joined(e.lines);
    }
    ExpectOnlyUciLines(e.lines, c.name);
    ExpectLegalVariations(kMiddlegame, e.lines, c.name);
  }
}

}  // namespace
}  // namespace quintar
