// Helpers shared by the tests: a seeded in-process board set-up, and
// running the real engine binary on a scripted standard input.
#pragma once

#include <string>
#include <vector>

namespace quintar::test {

constexpr long kTestKeySeed = 12345;

// Puts the evaluation state back to process start, seeds the key generator
// and sets the FEN up (asserts that it reads).
void LoadFen(const std::string& fen);

// The start position placed by SetupStartPosition (the engine's own list
// order), seeded.
void LoadStartPosition();

struct ProcessResult {
  std::string output;
  int status = -1;
};

// A fresh, empty working directory for one engine run.
std::string MakeTempDir();

// Writes a file into a directory.
void WriteFile(const std::string& dir, const std::string& name, const std::string& text);

// Runs the engine binary in `workdir` (a fresh empty directory when empty)
// with `input` on standard input and returns what it printed and its exit
// status. The key generator is seeded through QUINTAR_KEY_SEED.
ProcessResult RunEngine(const std::string& input, const std::vector<std::string>& args = {},
                        const std::string& workdir = "");

// The lines of a text without their newlines.
std::vector<std::string> Lines(const std::string& text);

// Lines of the output that start with the prefix.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix);

}  // namespace quintar::test
