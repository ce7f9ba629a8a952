/*
 * Prepares positions inside the test process and runs the engine binary as a child process through
 * the shell. LoadStartPosition builds on LoadFen, and RunEngine builds on MakeTempDir and
 * WriteFile, passing input and output through files in the run's directory. Both ways use the same
 * key seed, set here as a global and there as an environment variable.
 */
#include "tests/support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "board/hashkeys.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "eval/evalparams.h"
#include "tools/fen.h"

namespace quintar::test {

void LoadFen(const std::string& fen) {
  ResetEvaluationState();
  endgameFlag = 0;
  engineColor = kBlack;
  forceMode = 0;
  keySeedOverride = kTestKeySeed;
  // A failed ASSERT returns from this function only, so the calling test carries on, with
  // gameInitialised not set here.
  ASSERT_TRUE(SetupFromFen(fen)) << fen;
  // A position set up by hand is the game: commands do not start another.
  gameInitialised = 1;
}

void LoadStartPosition() {
  // The empty board is loaded just for LoadFen's resets and seed; the pieces follow.
  LoadFen("8/8/8/8/8/8/8/8 w - - 0 1");
  SetupStartPosition();
  ScalePieceSquareSources(32);  // one pass per placed piece, as a new game does
}

namespace {

// Directories made for engine runs; removed when the test process ends.
std::vector<std::string>& TempDirs() {
  // Built on the first call, which MakeTempDir makes before it registers RemoveTempDirs, so the
  // list outlives that exit handler.
  static std::vector<std::string> dirs;
  return dirs;
}

void RemoveTempDirs() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing; an exception leaving an
  // exit handler would terminate the process.
  for (const std::string& dir : TempDirs()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

std::string MakeTempDir() {
  if (TempDirs().empty()) std::atexit(RemoveTempDirs);
  std::string pattern = (std::filesystem::temp_directory_path() / "quintar-test-XXXXXX").string();
  // mkdtemp overwrites the X characters in place and returns a pointer into pattern, hence the
  // writable buffer and the copies made below.
  char* dir = mkdtemp(pattern.data());
  EXPECT_NE(dir, nullptr);
  if (dir) TempDirs().push_back(dir);
  // On failure the caller gets the shared temporary directory, which is not in the list and so is
  // not deleted at exit.
  return dir ? std::string(dir) : std::filesystem::temp_directory_path().string();
}

void WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << text;
}

ProcessResult RunEngine(const std::string& input, const std::vector<std::string>& args,
                        const std::string& workdir) {
  std::string dir = workdir.empty() ? MakeTempDir() : workdir;
  WriteFile(dir, "stdin.txt", input);
  // The quotes keep paths with spaces whole, but no path or argument may itself contain a single
  // quote.
  std::string command = "cd '" + dir + "' && QUINTAR_KEY_SEED=" + std::to_string(kTestKeySeed) +
                        " '" QUINTAR_BINARY "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " < stdin.txt > stdout.txt 2>&1";
  ProcessResult result;
  int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code; -1 stands for a shell that did not exit
  // normally.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(dir + "/stdout.txt", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  result.output = buffer.str();
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line without a newline: "a\n\nb" gives "a", "" and "b", while "a\n" gives just
  // "a".
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace quintar::test
