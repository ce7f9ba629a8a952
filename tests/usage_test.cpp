// The information options of the command line, and the perft tool's
// progress output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine_process.h"
#include "tests/support.h"

namespace quintar {
namespace {

TEST(Usage, VersionAndHelpAnswerAndEndWithoutStarting) {
  const test::ProcessResult version = test::RunEngine("new\n", {"--version"});
  EXPECT_EQ(version.output, "Quintar chess engine v1.30wb TK\n");
  EXPECT_EQ(version.status, 0);

  const test::ProcessResult help = test::RunEngine("new\n", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: quintar [-hash-SIZE]\n", 0), 0u) << help.output;
  for (const char* part : {"--version", "-hash-164", "quintar.ini", "xboard -fcp quintar",
                           "*plain_moves 0", "man 6 quintar"}) {
    EXPECT_NE(help.output.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.output.find("Type 'quit'"), std::string::npos);
}

// Anything else, the two options in a later place included, starts the
// engine as before.
TEST(Usage, OtherArgumentsStartTheEngine) {
  const std::vector<std::vector<std::string>> cases = {
      {"-v"}, {"-h"}, {"--versions"}, {"-hash-12", "--help"}, {"xyz", "--version"}};
  for (const std::vector<std::string>& args : cases) {
    const test::ProcessResult run = test::RunEngine("", args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.output.rfind("\nQuintar chess engine v1.30wb TK\n", 0), 0u) << args[0];
    EXPECT_NE(run.output.find("Type 'quit' to terminate"), std::string::npos) << args[0];
  }
}

// In a pipe, each root move's count arrives while the others are still
// being counted: the first line is read while the tool still runs.
TEST(PerftTool, DivideShowsEachRootMoveAsSoonAsItIsCounted) {
  test::EngineProcess perft = test::StartEngine(
      QUINTAR_PERFT_BINARY, test::MakeTempDir(),
      {"--divide", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "6"});
  std::string line;
  ASSERT_TRUE(test::NextLine(perft, &line));
  EXPECT_EQ(line, "a2a3: 4463267");
  int status = 0;
  EXPECT_EQ(waitpid(perft.pid, &status, WNOHANG), 0) << "the tool ended before its first line";
  kill(perft.pid, SIGKILL);
  test::FinishEngine(perft);
}

// What the tool prints for the arguments, and its exit status.
test::ProcessResult RunPerftTool(const std::vector<std::string>& args) {
  test::EngineProcess perft = test::StartEngine(QUINTAR_PERFT_BINARY, test::MakeTempDir(), args);
  test::ProcessResult result;
  result.status = test::FinishEngine(perft);
  result.output = perft.transcript;
  return result;
}

// The options a manual page of dist/ documents: every "\-\-name" in it.
std::set<std::string> ManualPageOptions(const std::string& page) {
  std::ifstream file(std::string(QUINTAR_TEST_DATA) + "/../../dist/" + page);
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  std::set<std::string> options;
  const std::regex option(R"(\\-\\-([a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert("--" + (*it)[1].str());
  }
  return options;
}

// --help and -h print the usage and succeed; the usage names every option
// of the manual page. Wrong arguments still fail with a short line.
TEST(PerftTool, HelpNamesEveryOptionOfTheManualPage) {
  const std::set<std::string> documented = ManualPageOptions("quintar-perft.6");
  EXPECT_TRUE(documented.count("--divide")) << "manual page not read";
  for (const char* ask : {"--help", "-h"}) {
    const test::ProcessResult help = RunPerftTool({ask});
    EXPECT_EQ(help.status, 0) << ask;
    EXPECT_EQ(help.output.rfind("Usage: quintar-perft [--divide] \"<FEN>\" DEPTH\n", 0), 0u)
        << help.output;
    for (const std::string& option : documented) {
      EXPECT_NE(help.output.find(option), std::string::npos) << ask << " lacks " << option;
    }
  }
  const std::vector<std::vector<std::string>> wrong = {{},
                                                       {"--divide"},
                                                       {"--help", "x"},
                                                       {"8/8/8/8/8/8/8/8 w - -", "21"},
                                                       {"--frobnicate", "a", "1"}};
  for (const std::vector<std::string>& args : wrong) {
    const test::ProcessResult run = RunPerftTool(args);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.rfind("usage: quintar-perft", 0), 0u) << run.output;
  }
}

}  // namespace
}  // namespace quintar
