// The replacement-scheme study of quintar-bench: positions searched under
// every replacement policy, with one and with two table levels, at a range
// of table sizes, and what each scheme costs in nodes, position by position.
#pragma once

#include <string>

#include "board/types.h"

namespace quintar {

// What the study needs of the benchmark: its built-in positions, each with
// its own depth, the set-up that readies a FEN for a search from an empty
// table with a given key seed, and the check that a FEN can be set up.
struct StudyBench {
  int count;
  const char* (*name)(int index);
  const char* (*fen)(int index);
  int (*depth)(int index);
  bool (*setup)(const std::string& fen, i64 seed);
  bool (*check)(const std::string& fen, std::string* problem);
  i64 defaultSeed;
};

// Prints the study's options, one line each.
void PrintTtStudyUsage();

// Runs the study with the arguments that follow "--tt-study" (see
// PrintTtStudyUsage); `program` is the bench's own path, for the command
// lines of --list. Prints the rows and the summary; returns the process's
// exit status (0, or 2 for unusable arguments, positions or files, or a
// failed search).
int RunTtStudy(int argc, char** argv, const char* program, const StudyBench& bench);

}  // namespace quintar
