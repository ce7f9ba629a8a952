// Helpers for in-process tests of the front end: a clean process state,
// command input fed from a string, and the output captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "board/hashkeys.h"
#include "engine/commandloop.h"
#include "engine/resetall.h"
#include "eval/evalparams.h"
#include "tests/support.h"

namespace quintar::test {

// Puts every global back to process start and fixes the key seed.
inline void ResetEngineState() {
  ResetAllState();
  keySeedOverride = kTestKeySeed;
}

// Runs `body` in a fresh empty working directory (so no quintar.ini of the
// surroundings is read) with `input` as the command stream, and returns
// what it printed. The state is not reset: call ResetEngineState first
// where a clean start matters.
template <typename Body>
std::string WithInput(const std::string& input, const std::string& workdir, Body body) {
  char previous[PATH_MAX];
  EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
  const std::string dir = workdir.empty() ? MakeTempDir() : workdir;
  EXPECT_EQ(chdir(dir.c_str()), 0);
  std::string text = input;
  std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "r");
  inputStream = stream;
  ResetInput();
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  std::string output = testing::internal::GetCapturedStdout();
  inputStream = stdin;
  ResetInput();
  std::fclose(stream);
  EXPECT_EQ(chdir(previous), 0);
  return output;
}

// The command loop on the given lines, in-process, until they run out.
inline std::string RunLoop(const std::string& input, const std::string& workdir = "") {
  return WithInput(input, workdir, [] { CommandLoop(); });
}

// Carries the lines out one by one, in-process, without ever running the
// engine's turn (the engine does not move even when it is to move).
inline std::string RunCommands(const std::string& input, const std::string& workdir = "") {
  return WithInput(input, workdir, [] {
    while (HandleInputLine()) {
    }
  });
}

// Lines of the output that start with the prefix once the prompts "> "
// in front of them are taken off.
inline std::vector<std::string> Replies(const std::string& output, const std::string& prefix) {
  std::vector<std::string> found;
  for (std::string line : Lines(output)) {
    while (line.compare(0, 2, "> ") == 0) line.erase(0, 2);
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

// The engine's "move ..." lines.
inline std::vector<std::string> EngineMoves(const std::string& output) {
  return Replies(output, "move ");
}

// Number of times `needle` occurs in `text`.
inline int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

}  // namespace quintar::test
