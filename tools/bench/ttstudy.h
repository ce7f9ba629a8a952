// The replacement-scheme study of quintar-bench: the bench positions searched
// under every replacement policy, with one and with two table levels, at a
// range of table sizes, and what each scheme costs in nodes.
#pragma once

namespace quintar {

// What the study needs of the benchmark: its positions, each with its own
// depth, and the set-up that readies one of them for a search from an empty
// table with the bench's fixed key seed.
struct StudyBench {
  int count;
  const char* (*name)(int index);
  int (*depth)(int index);
  bool (*setup)(int index);
};

// Runs the study with the arguments that follow "--tt-study":
//   [DEPTH] [--quick | --all-sizes] [--csv FILE] [--jobs N]
// DEPTH searches every position to that depth instead of its own; the sizes
// are every second power of two from 2^8 to 2^20 entries (--all-sizes:
// every one; --quick: three, at depth 4); --jobs runs N searches side by side (default one
// per processor), which changes only the time column. Prints one row per
// scheme and size and the summary of relative node counts; returns the
// process's exit status (0, or 2 for unusable arguments or a failed search).
int RunTtStudy(int argc, char** argv, const StudyBench& bench);

}  // namespace quintar
