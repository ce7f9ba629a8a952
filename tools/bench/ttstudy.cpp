#include "tools/bench/ttstudy.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/console.h"
#include "board/types.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/transposition.h"

namespace quintar {

namespace {

constexpr int kMaxStudyDepth = 30;
constexpr int kQuickDepth = 4;
constexpr int kMaxJobs = 64;
// Table sizes as log2 of the entries in use, from the smallest table the
// engine accepts: the study takes every second power of two (which keeps the
// bench's own 2^18), --all-sizes every one, the quick study the smallest,
// the bench's size and one halfway between.
constexpr int kSizes[] = {8, 10, 12, 14, 16, 18, 20};
constexpr int kAllSizes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr int kQuickSizes[] = {8, 13, 18};

// Names by Keepmethod code, and the order in which the study lists them.
constexpr const char* kPolicyNames[] = {"New", "Old", "Deep", "Big1", "BigAll"};
constexpr u8 kPolicies[] = {kKeepNew, kKeepOld, kKeepDeep, kKeepBig1, kKeepBigAll};

struct Scheme {
  u8 policy;
  int levels;
};

// The figures of one scheme at one size, summed over the bench positions.
// They cross a pipe from the child process that searched them, so the
// record holds plain values only.
struct CellFigures {
  u64 nodes;
  u64 creditedNodes;  // nodes with BigAll's credit for stored subtrees
  u64 reads, hits, writes, collisions;
  double seconds;
  int failedPosition;  // the position that could not be set up, or a code below
};

constexpr int kNoFailure = -1;
constexpr int kPolicyNotTaken = -2;  // the table settings chose another policy

struct Cell {
  Scheme scheme;
  int sizeBits;
  CellFigures figures;
  bool done;
};

struct StudyOptions {
  int depth = 0;  // 0: every position to its own bench depth
  bool quick = false;
  bool allSizes = false;
  const char* csvPath = nullptr;
  int jobs = 0;  // 0: one per processor
};

int Usage() {
  std::printf(
      "usage: quintar-bench --tt-study [DEPTH] [--quick | --all-sizes] [--csv FILE] [--jobs N]\n");
  return 2;
}

// Reads a whole number in [low, high]; false for anything else.
bool ParseNumber(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool ParseOptions(int argc, char** argv, StudyOptions* options) {
  bool depthGiven = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--quick") == 0) {
      options->quick = true;
    } else if (std::strcmp(arg, "--all-sizes") == 0) {
      options->allSizes = true;
    } else if (std::strcmp(arg, "--csv") == 0 && i + 1 < argc) {
      options->csvPath = argv[++i];
    } else if (std::strcmp(arg, "--jobs") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1, kMaxJobs, &options->jobs)) return false;
    } else if (!depthGiven && ParseNumber(arg, 1, kMaxStudyDepth, &options->depth)) {
      depthGiven = true;
    } else {
      return false;
    }
  }
  if (options->quick && options->allSizes) return false;
  if (options->quick && !depthGiven) options->depth = kQuickDepth;
  if (options->jobs == 0) {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    options->jobs = static_cast<int>(std::clamp(processors, 1L, static_cast<long>(kMaxJobs)));
  }
  return true;
}

// Chooses the scheme as the engine would: the policy through the
// configuration flags, a fresh table from InitTranspositionTable, then the
// number of levels. A one-level table of 2^bits entries is asked for with
// one bit more, because the allocation always covers both levels.
bool ApplyScheme(const Scheme& scheme, int sizeBits) {
  for (u8 policy : {kKeepNew, kKeepOld, kKeepDeep, kKeepBig1, kKeepBigAll}) {
    SetPolicyFlag(policy, scheme.policy == policy);
  }
  SetRequestedTtBits(scheme.levels == 2 ? sizeBits : sizeBits + 1);
  InitTranspositionTable();
  SetTwoLevelTable(scheme.levels == 2 ? 1 : 0);
  return Keepmethod == scheme.policy;
}

// Searches every bench position under the scheme, each from an empty table,
// and sums the engine's own counters.
CellFigures SearchCell(const Scheme& scheme, int sizeBits, const StudyBench& bench, int depth) {
  CellFigures figures{};
  figures.failedPosition = kNoFailure;
  if (!ApplyScheme(scheme, sizeBits)) {
    figures.failedPosition = kPolicyNotTaken;
    return figures;
  }
  for (int i = 0; i < bench.count; ++i) {
    if (!bench.setup(i)) {
      figures.failedPosition = i;
      return figures;
    }
    Move best{};
    i16 score = 0;
    const auto start = std::chrono::steady_clock::now();
    RootSearch(static_cast<i8>(depth > 0 ? depth : bench.depth(i)), &best, &score);
    figures.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // nodeCount is the printed figure, without the credit; the credit is
    // still in nodeCorrection.
    figures.nodes += nodeCount;
    figures.creditedNodes += u64{nodeCount} + nodeCorrection;
    figures.reads += ttReads;
    figures.hits += ttHits;
    figures.writes += ttWrites;
    figures.collisions += ttCollisions;
  }
  return figures;
}

// The child's side of a cell: search with the engine's own lines switched
// off, hand the figures to the parent, and leave without running any
// exit handlers of the parent's copy.
[[noreturn]] void RunChild(const Cell& cell, const StudyBench& bench, int depth, int writeEnd) {
  SetOutputEnabled(false);
  const CellFigures figures = SearchCell(cell.scheme, cell.sizeBits, bench, depth);
  std::fflush(stdout);
  const bool sent =
      write(writeEnd, &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  _exit(sent ? 0 : 1);
}

struct RunningCell {
  pid_t pid;
  int readEnd;
  int index;
};

// Reads the figures a finished child left in its pipe; false when the child
// died or wrote less than a whole record.
bool CollectChild(const RunningCell& running, int status, CellFigures* figures) {
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(figures);
  while (got < sizeof *figures) {
    const ssize_t n = read(running.readEnd, bytes + got, sizeof *figures - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(running.readEnd);
  return got == sizeof *figures && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* PolicyName(const Scheme& scheme) { return kPolicyNames[scheme.policy]; }

unsigned long long Wide(u64 value) { return static_cast<unsigned long long>(value); }

void PrintRowHeader() {
  std::printf("%-7s %6s %8s %11s %11s %11s %11s %11s %11s %9s\n", "policy", "levels", "entries",
              "nodes", "credited", "reads", "hits", "writes", "collisions", "seconds");
}

void PrintRow(const Cell& cell) {
  const CellFigures& f = cell.figures;
  char entries[8];
  std::snprintf(entries, sizeof entries, "2^%d", cell.sizeBits);
  char credited[24];
  if (f.creditedNodes != f.nodes) {
    std::snprintf(credited, sizeof credited, "%llu", Wide(f.creditedNodes));
  } else {
    std::snprintf(credited, sizeof credited, "-");
  }
  std::printf("%-7s %6d %8s %11llu %11s %11llu %11llu %11llu %11llu %9.3f\n",
              PolicyName(cell.scheme), cell.scheme.levels, entries, Wide(f.nodes), credited,
              Wide(f.reads), Wide(f.hits), Wide(f.writes), Wide(f.collisions), f.seconds);
}

// On a terminal one line, rewritten in place, says how far the study is;
// elsewhere (a file, a pipe) the rows alone show it.
struct Progress {
  bool shown;
  int done;
  int total;

  void Clear() const {
    if (shown) std::printf("\r\033[K");
  }
  void Show(const Cell& started) const {
    if (!shown) return;
    std::printf("\r\033[Ktt-study: %d of %d done, searching %s %d-level 2^%d", done, total,
                PolicyName(started.scheme), started.scheme.levels, started.sizeBits);
    std::fflush(stdout);
  }
};

// Runs every cell in a child process of its own, at most `jobs` at a time:
// each starts from the same untouched process state, so the figures do not
// depend on the order or on how many run side by side. Rows are printed in
// the study's order as soon as all before them are in.
bool RunCells(std::vector<Cell>* cells, const StudyBench& bench, const StudyOptions& options) {
  Progress progress{isatty(STDOUT_FILENO) != 0, 0, static_cast<int>(cells->size())};
  std::vector<RunningCell> running;
  std::size_t nextToStart = 0;
  std::size_t nextToPrint = 0;
  bool failed = false;
  while (nextToPrint < cells->size() && !(failed && running.empty())) {
    while (!failed && nextToStart < cells->size() &&
           static_cast<int>(running.size()) < options.jobs) {
      const Cell& cell = (*cells)[nextToStart];
      int fds[2];
      if (pipe(fds) != 0) {
        failed = true;
        break;
      }
      progress.Show(cell);
      std::fflush(stdout);
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        RunChild(cell, bench, options.depth, fds[1]);
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        failed = true;
        break;
      }
      running.push_back({pid, fds[0], static_cast<int>(nextToStart)});
      ++nextToStart;
    }
    if (running.empty()) break;

    int status = 0;
    const pid_t finished = waitpid(-1, &status, 0);
    if (finished < 0 && errno != EINTR) {
      progress.Clear();
      std::printf("tt-study: lost track of the searches\n");
      return false;
    }
    const auto it = std::find_if(running.begin(), running.end(),
                                 [finished](const RunningCell& r) { return r.pid == finished; });
    if (it == running.end()) continue;
    Cell& cell = (*cells)[it->index];
    const bool collected = CollectChild(*it, status, &cell.figures);
    running.erase(it);
    progress.Clear();
    if (!collected || cell.figures.failedPosition != kNoFailure) {
      if (!collected) {
        std::printf("tt-study: the search of %s %d-level at 2^%d entries failed\n",
                    PolicyName(cell.scheme), cell.scheme.levels, cell.sizeBits);
      } else if (cell.figures.failedPosition == kPolicyNotTaken) {
        std::printf("tt-study: the table did not take the policy %s\n", PolicyName(cell.scheme));
      } else {
        std::printf("tt-study: cannot set up %s\n", bench.name(cell.figures.failedPosition));
      }
      failed = true;
      continue;
    }
    cell.done = true;
    ++progress.done;
    while (nextToPrint < cells->size() && (*cells)[nextToPrint].done) {
      PrintRow((*cells)[nextToPrint]);
      ++nextToPrint;
    }
    if (!running.empty() && nextToStart == cells->size()) {
      progress.Show((*cells)[running.back().index]);
    }
    std::fflush(stdout);
  }
  progress.Clear();
  if (failed) std::printf("tt-study: stopped\n");
  return !failed;
}

// Nodes of each cell relative to the fewest any scheme needed at its size.
std::vector<double> RelativeNodes(const std::vector<Cell>& cells) {
  std::vector<double> relative(cells.size(), 0.0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    u64 fewest = cells[i].figures.nodes;
    for (const Cell& other : cells) {
      if (other.sizeBits == cells[i].sizeBits) fewest = std::min(fewest, other.figures.nodes);
    }
    relative[i] = fewest > 0
                      ? static_cast<double>(cells[i].figures.nodes) / static_cast<double>(fewest)
                      : 1.0;
  }
  return relative;
}

// One row per scheme, one column per size; the cells are ordered by scheme,
// then size, so a row is a run of consecutive cells.
void PrintSummary(const std::vector<Cell>& cells, const std::vector<double>& relative,
                  int sizeCount) {
  std::printf("\nnodes relative to the fewest at each size (1.000 = best scheme)\n");
  std::printf("%-7s %6s", "policy", "levels");
  for (int s = 0; s < sizeCount; ++s) {
    char label[8];
    std::snprintf(label, sizeof label, "2^%d", cells[s].sizeBits);
    std::printf(" %6s", label);
  }
  std::printf("\n");
  for (std::size_t first = 0; first < cells.size(); first += sizeCount) {
    std::printf("%-7s %6d", PolicyName(cells[first].scheme), cells[first].scheme.levels);
    for (int s = 0; s < sizeCount; ++s) std::printf(" %6.3f", relative[first + s]);
    std::printf("\n");
  }
}

void WriteCsv(std::FILE* file, const std::vector<Cell>& cells,
              const std::vector<double>& relative) {
  std::fprintf(file,
               "policy,levels,entries,nodes,credited_nodes,tt_reads,tt_hits,tt_writes,"
               "tt_collisions,seconds,relative_nodes\n");
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellFigures& f = cells[i].figures;
    std::fprintf(file, "%s,%d,%lu,%llu,%llu,%llu,%llu,%llu,%llu,%.3f,%.4f\n",
                 PolicyName(cells[i].scheme), cells[i].scheme.levels, 1UL << cells[i].sizeBits,
                 Wide(f.nodes), Wide(f.creditedNodes), Wide(f.reads), Wide(f.hits), Wide(f.writes),
                 Wide(f.collisions), f.seconds, relative[i]);
  }
}

}  // namespace

int RunTtStudy(int argc, char** argv, const StudyBench& bench) {
  StudyOptions options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  std::FILE* csv = nullptr;
  if (options.csvPath != nullptr) {
    csv = std::fopen(options.csvPath, "w");
    if (csv == nullptr) {
      std::printf("tt-study: cannot write %s\n", options.csvPath);
      return 2;
    }
  }

  std::vector<int> sizes;
  if (options.quick) {
    sizes.assign(std::begin(kQuickSizes), std::end(kQuickSizes));
  } else if (options.allSizes) {
    sizes.assign(std::begin(kAllSizes), std::end(kAllSizes));
  } else {
    sizes.assign(std::begin(kSizes), std::end(kSizes));
  }
  std::vector<Cell> cells;
  for (const u8 policy : kPolicies) {
    for (int levels = 1; levels <= 2; ++levels) {
      for (const int bits : sizes) cells.push_back({{policy, levels}, bits, {}, false});
    }
  }

  if (options.depth > 0) {
    std::printf("tt-study: %zu schemes x %zu sizes, every position to depth %d, %d job(s)\n",
                cells.size() / sizes.size(), sizes.size(), options.depth, options.jobs);
  } else {
    std::printf("tt-study: %zu schemes x %zu sizes, every position to its bench depth, %d job(s)\n",
                cells.size() / sizes.size(), sizes.size(), options.jobs);
  }
  PrintRowHeader();
  const auto start = std::chrono::steady_clock::now();
  const bool complete = RunCells(&cells, bench, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!complete) {
    if (csv != nullptr) std::fclose(csv);
    return 2;
  }

  const std::vector<double> relative = RelativeNodes(cells);
  PrintSummary(cells, relative, static_cast<int>(sizes.size()));
  if (csv != nullptr) {
    WriteCsv(csv, cells, relative);
    const bool written = std::fclose(csv) == 0;
    if (!written) {
      std::printf("tt-study: cannot write %s\n", options.csvPath);
      return 2;
    }
  }
  std::printf("tt-study: %zu searches of %d positions in %.1f s\n", cells.size(), bench.count,
              seconds);
  return 0;
}

}  // namespace quintar
