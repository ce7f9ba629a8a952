#include "tools/bench/ttstudy.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "board/console.h"
#include "search/output.h"
#include "search/rootsearch.h"
#include "search/transposition.h"
#include "tools/bench/studypositions.h"
#include "tools/bench/studyrows.h"
#include "tools/bench/studysummary.h"

namespace quintar {

namespace {

constexpr int kMaxStudyDepth = 30;
constexpr int kMaxJobs = 64;
// The default sizes: every second power of two from 2^8 to 2^20 (which
// keeps the bench's own 2^18); --all-sizes every one.
constexpr int kDefaultSizes[] = {8, 10, 12, 14, 16, 18, 20};
constexpr int kAllSizesLow = 8;
constexpr int kAllSizesHigh = 20;
// Positions a listed job searches, unless --chunk says otherwise.
constexpr int kDefaultChunk = 25;

// The quick study: positions whose trees outgrow the small tables at a
// depth that keeps the whole study to seconds, so that the schemes differ
// about as much as in the full study.
struct QuickPosition {
  const char* name;
  const char* fen;
  int depth;
};
constexpr QuickPosition kQuickPositions[] = {
    {"rook-ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 9},
    {"pawn-ending", "8/8/1p3k2/p1p5/P1P2K2/1P6/8/8 w - -", 11},
    {"queen-ending", "8/6k1/8/4q3/8/1Q6/5PK1/8 b - -", 8},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5},
};
constexpr int kQuickSizes[] = {8, 11, 14};

// The schemes --time-to-depth compares unless --schemes names others: the
// simplest table against the engine's own.
constexpr Scheme kTimeToDepthSchemes[] = {{kKeepNew, 1}, {kKeepBig1, 2}};

struct StudyOptions {
  int depth = 0;  // 0: every position to its own depth
  bool quick = false;
  bool allSizes = false;
  std::string positionsPath;
  std::vector<Scheme> schemes;
  std::vector<int> sizes;
  i64 seed = -1;
  const char* csvPath = nullptr;
  int jobs = 0;  // 0: one per processor
  bool timeToDepth = false;
  bool list = false;
  int chunk = kDefaultChunk;
  bool rows = false;
  int rangeFirst = 0, rangeLast = 0;  // 0: every position
  std::vector<std::string> mergePaths;
  bool merge = false;
};

int Usage() {
  PrintTtStudyUsage();
  return 2;
}

// Reads a whole number in [low, high]; false for anything else.
bool ParseNumber(const char* text, i64 low, i64 high, i64* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool ParseInt(const char* text, int low, int high, int* value) {
  i64 v = 0;
  if (!ParseNumber(text, low, high, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// "Big1:2,Deep:1,New" (a policy alone: both levels) or "all".
bool ParseSchemes(const std::string& text, std::vector<Scheme>* schemes) {
  bool chosen[kSchemeCount] = {};
  for (const std::string& part : SplitList(text, ',')) {
    if (part == "all") {
      for (bool& c : chosen) c = true;
      continue;
    }
    const std::vector<std::string> halves = SplitList(part, ':');
    u8 policy = 0;
    if (halves.size() > 2 || !PolicyFromName(halves[0], &policy)) return false;
    int levels = 0;
    if (halves.size() == 2 && !ParseInt(halves[1].c_str(), 1, 2, &levels)) return false;
    for (int l = 1; l <= 2; ++l) {
      if (levels == 0 || levels == l) chosen[SchemeIndex({policy, l})] = true;
    }
  }
  schemes->clear();
  for (int i = 0; i < kSchemeCount; ++i) {
    if (chosen[i]) schemes->push_back(SchemeAt(i));
  }
  return !schemes->empty();
}

// "8,12,16" or "8-20" (every power) or "8-20:2" (every second), as log2 of
// the entries; several parts may be joined by commas.
bool ParseSizes(const std::string& text, std::vector<int>* sizes) {
  bool chosen[kMaxSizeBits + 1] = {};
  for (const std::string& part : SplitList(text, ',')) {
    const std::vector<std::string> stepped = SplitList(part, ':');
    const std::vector<std::string> ends = SplitList(stepped[0], '-');
    int low = 0, high = 0, step = 1;
    if (stepped.size() > 2 || ends.size() > 2) return false;
    if (!ParseInt(ends[0].c_str(), kMinSizeBits, kMaxSizeBits, &low)) return false;
    high = low;
    if (ends.size() == 2 && !ParseInt(ends[1].c_str(), low, kMaxSizeBits, &high)) return false;
    if (stepped.size() == 2 && !ParseInt(stepped[1].c_str(), 1, kMaxSizeBits, &step)) return false;
    for (int bits = low; bits <= high; bits += step) chosen[bits] = true;
  }
  sizes->clear();
  for (int bits = kMinSizeBits; bits <= kMaxSizeBits; ++bits) {
    if (chosen[bits]) sizes->push_back(bits);
  }
  return !sizes->empty();
}

bool ParseOptions(int argc, char** argv, StudyOptions* o) {
  bool depthGiven = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(arg, "--quick") == 0) {
      o->quick = true;
    } else if (std::strcmp(arg, "--all-sizes") == 0) {
      o->allSizes = true;
    } else if (std::strcmp(arg, "--positions") == 0 && hasValue) {
      o->positionsPath = argv[++i];
      if (o->positionsPath.empty()) return false;
    } else if (std::strcmp(arg, "--depth") == 0 && hasValue && !depthGiven) {
      if (!ParseInt(argv[++i], 1, kMaxStudyDepth, &o->depth)) return false;
      depthGiven = true;
    } else if (std::strcmp(arg, "--schemes") == 0 && hasValue) {
      if (!ParseSchemes(argv[++i], &o->schemes)) return false;
    } else if (std::strcmp(arg, "--sizes") == 0 && hasValue) {
      if (!ParseSizes(argv[++i], &o->sizes)) return false;
    } else if (std::strcmp(arg, "--seed") == 0 && hasValue) {
      if (!ParseNumber(argv[++i], 0, 0xFFFFFFFFLL, &o->seed)) return false;
    } else if (std::strcmp(arg, "--csv") == 0 && hasValue) {
      o->csvPath = argv[++i];
    } else if (std::strcmp(arg, "--jobs") == 0 && hasValue) {
      if (!ParseInt(argv[++i], 1, kMaxJobs, &o->jobs)) return false;
    } else if (std::strcmp(arg, "--time-to-depth") == 0) {
      o->timeToDepth = true;
    } else if (std::strcmp(arg, "--list") == 0) {
      o->list = true;
    } else if (std::strcmp(arg, "--chunk") == 0 && hasValue) {
      if (!ParseInt(argv[++i], 1, 1 << 20, &o->chunk)) return false;
    } else if (std::strcmp(arg, "--rows") == 0) {
      o->rows = true;
    } else if (std::strcmp(arg, "--range") == 0 && hasValue) {
      const std::vector<std::string> ends = SplitList(argv[++i], '-');
      if (ends.size() != 2 || !ParseInt(ends[0].c_str(), 1, 1 << 30, &o->rangeFirst) ||
          !ParseInt(ends[1].c_str(), o->rangeFirst, 1 << 30, &o->rangeLast)) {
        return false;
      }
    } else if (std::strcmp(arg, "--merge") == 0) {
      o->merge = true;
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
        o->mergePaths.push_back(argv[++i]);
      }
      if (o->mergePaths.empty()) return false;
    } else if (!depthGiven && ParseInt(arg, 1, kMaxStudyDepth, &o->depth)) {
      depthGiven = true;  // the older form: the depth alone
    } else {
      return false;
    }
  }
  if (o->quick && o->allSizes) return false;
  if (o->allSizes && !o->sizes.empty()) return false;
  if (o->quick && !o->positionsPath.empty()) return false;
  if (o->list + o->rows + o->merge > 1) return false;
  if (o->merge && (o->quick || !o->positionsPath.empty() || o->rangeFirst > 0)) return false;
  if (o->jobs == 0) {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    o->jobs = static_cast<int>(std::clamp(processors, 1L, static_cast<long>(kMaxJobs)));
  }
  if (o->schemes.empty()) {
    if (o->timeToDepth) {
      o->schemes.assign(std::begin(kTimeToDepthSchemes), std::end(kTimeToDepthSchemes));
    } else {
      for (int s = 0; s < kSchemeCount; ++s) o->schemes.push_back(SchemeAt(s));
    }
  }
  if (o->sizes.empty()) {
    if (o->quick) {
      o->sizes.assign(std::begin(kQuickSizes), std::end(kQuickSizes));
    } else if (o->allSizes) {
      for (int bits = kAllSizesLow; bits <= kAllSizesHigh; ++bits) o->sizes.push_back(bits);
    } else {
      o->sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
    }
  }
  return true;
}

// ---- Searching ---------------------------------------------------------

// Chooses the scheme as the engine would: the policy through the
// configuration flags, a fresh table from InitTranspositionTable, then the
// number of levels. A one-level table of 2^bits entries is asked for with
// one bit more, because the allocation always covers both levels.
bool ApplyScheme(const Scheme& scheme, int sizeBits) {
  for (u8 policy = 0; policy < kPolicyCount; ++policy) {
    SetPolicyFlag(policy, scheme.policy == policy);
  }
  SetRequestedTtBits(scheme.levels == 2 ? sizeBits : sizeBits + 1);
  InitTranspositionTable();
  SetTwoLevelTable(scheme.levels == 2 ? 1 : 0);
  return Keepmethod == scheme.policy;
}

// One search of the study.
struct Task {
  int scheme;  // into the study's scheme list
  int size;    // into the size list
  int position;
  int depth;
  bool done;
  SearchFigures figures;
};

enum ChildStatus : int { kSearched = 0, kPolicyNotTaken, kSetupFailed, kNoMove };

struct ChildReport {
  SearchFigures figures;
  int status;
};

struct Study {
  std::vector<Scheme> schemes;
  std::vector<int> sizes;
  std::vector<StudyPosition> positions;
  i64 seed;
  std::vector<Task> tasks;
};

StudyRow RowOf(const Study& study, const Task& task) {
  const StudyPosition& p = study.positions[task.position];
  return {study.schemes[task.scheme],
          study.sizes[task.size],
          study.seed,
          task.depth,
          p.line > 0 ? p.line : task.position + 1,
          p.name,
          p.fen,
          task.figures};
}

// The processor time this process has used: the time of a search that
// other work on a shared machine does not stretch.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Searches one position under one scheme from an empty table and takes the
// engine's own counters and the processor time of the search.
ChildReport SearchTask(const Study& study, const Task& task, const StudyBench& bench) {
  ChildReport report{};
  if (!ApplyScheme(study.schemes[task.scheme], study.sizes[task.size])) {
    report.status = kPolicyNotTaken;
    return report;
  }
  const StudyPosition& position = study.positions[task.position];
  for (int i = 0; i < position.replay; ++i) {
    if (!bench.setup(study.positions[i].fen, study.seed)) {
      report.status = kSetupFailed;
      return report;
    }
  }
  if (!bench.setup(position.fen, study.seed)) {
    report.status = kSetupFailed;
    return report;
  }
  Move best{};
  i16 score = 0;
  const double start = CpuSeconds();
  const bool searched = RootSearch(static_cast<i8>(task.depth), &best, &score);
  report.figures.seconds = CpuSeconds() - start;
  if (!searched) {
    report.status = kNoMove;
    return report;
  }
  // nodeCount is the printed figure, without the credit; the credit is
  // still in nodeCorrection.
  SearchFigures& f = report.figures;
  f.nodes = nodeCount;
  f.creditedNodes = u64{nodeCount} + nodeCorrection;
  f.reads = ttReads;
  f.hits = ttHits;
  f.writes = ttWrites;
  f.collisions = ttCollisions;
  return report;
}

// The child's side of a search: search with the engine's own lines
// switched off, hand the figures to the parent, and leave without running
// any exit handlers of the parent's copy.
[[noreturn]] void RunChild(const Study& study, const Task& task, const StudyBench& bench,
                           int writeEnd) {
  SetOutputEnabled(false);
  const ChildReport report = SearchTask(study, task, bench);
  std::fflush(stdout);
  const bool sent = write(writeEnd, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
  _exit(sent ? 0 : 1);
}

struct RunningTask {
  pid_t pid;
  int readEnd;
  int index;
};

// Reads the report a finished child left in its pipe; false when the child
// died or wrote less than a whole record.
bool CollectChild(const RunningTask& running, int status, ChildReport* report) {
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(report);
  while (got < sizeof *report) {
    const ssize_t n = read(running.readEnd, bytes + got, sizeof *report - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(running.readEnd);
  return got == sizeof *report && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the rows go as they come in: the CSV file being written (rows
// appended in the order the searches end) and, with --rows, standard output
// (in the study's order).
struct RowSinks {
  std::FILE* csv = nullptr;
  bool rowsOnStdout = false;
  bool totalsOnStdout = true;
};

// On a terminal one line, rewritten in place, says how far the study is;
// elsewhere (a file, a pipe) the rows alone show it.
struct Progress {
  bool shown;
  int done;
  int total;

  void Clear() const {
    if (shown) std::printf("\r\033[K");
  }
  void Show(const Study& study, const Task& started) const {
    if (!shown) return;
    const Scheme& scheme = study.schemes[started.scheme];
    std::printf("\r\033[Ktt-study: %d of %d done, searching %s %d-level 2^%d %s", done, total,
                PolicyName(scheme.policy), scheme.levels, study.sizes[started.size],
                study.positions[started.position].name.c_str());
    std::fflush(stdout);
  }
};

// Prints whatever can be printed in the study's order: rows (with --rows)
// and the totals row of every scheme and size whose searches are all in.
struct OrderedPrinter {
  std::size_t nextRow = 0;

  void Advance(const Study& study, const RowSinks& sinks) {
    const std::size_t perCell = study.tasks.size() / (study.schemes.size() * study.sizes.size());
    while (nextRow < study.tasks.size() && study.tasks[nextRow].done) {
      if (sinks.rowsOnStdout) {
        std::printf("%s\n", FormatRow(RowOf(study, study.tasks[nextRow])).c_str());
      }
      ++nextRow;
      if (sinks.totalsOnStdout && nextRow % perCell == 0) {
        SearchFigures total{};
        for (std::size_t t = nextRow - perCell; t < nextRow; ++t) {
          AddFigures(&total, study.tasks[t].figures);
        }
        const Task& last = study.tasks[nextRow - 1];
        PrintTotalsRow(study.schemes[last.scheme], study.sizes[last.size], total);
      }
    }
  }
};

// Runs every search not yet done in a child process of its own, at most
// `jobs` at a time: each starts from the same untouched process state, so
// the figures do not depend on the order or on how many run side by side.
bool RunTasks(Study* study, const StudyBench& bench, int jobs, const RowSinks& sinks) {
  int alreadyDone = 0;
  for (const Task& t : study->tasks) alreadyDone += t.done ? 1 : 0;
  Progress progress{!sinks.rowsOnStdout && isatty(STDOUT_FILENO) != 0, alreadyDone,
                    static_cast<int>(study->tasks.size())};
  OrderedPrinter printer;
  printer.Advance(*study, sinks);
  std::vector<RunningTask> running;
  std::size_t nextToStart = 0;
  bool failed = false;
  while (true) {
    while (!failed && static_cast<int>(running.size()) < jobs) {
      while (nextToStart < study->tasks.size() && study->tasks[nextToStart].done) ++nextToStart;
      if (nextToStart == study->tasks.size()) break;
      const Task& task = study->tasks[nextToStart];
      int fds[2];
      if (pipe(fds) != 0) {
        failed = true;
        break;
      }
      progress.Show(*study, task);
      std::fflush(stdout);
      if (sinks.csv != nullptr) std::fflush(sinks.csv);
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        RunChild(*study, task, bench, fds[1]);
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
                                 [finished](const RunningTask& r) { return r.pid == finished; });
    if (it == running.end()) continue;
    Task& task = study->tasks[it->index];
    ChildReport report{};
    const bool collected = CollectChild(*it, status, &report);
    running.erase(it);
    progress.Clear();
    if (!collected || report.status != kSearched) {
      const Scheme& scheme = study->schemes[task.scheme];
      const StudyPosition& position = study->positions[task.position];
      if (!collected) {
        std::printf("tt-study: the search of %s under %s %d-level at 2^%d entries failed\n",
                    position.name.c_str(), PolicyName(scheme.policy), scheme.levels,
                    study->sizes[task.size]);
      } else if (report.status == kPolicyNotTaken) {
        std::printf("tt-study: the table did not take the policy %s\n", PolicyName(scheme.policy));
      } else if (report.status == kNoMove) {
        std::printf("tt-study: %s has no move to search: %s\n", position.name.c_str(),
                    position.fen.c_str());
      } else {
        std::printf("tt-study: cannot set up %s\n", position.name.c_str());
      }
      failed = true;
      continue;
    }
    task.figures = report.figures;
    task.done = true;
    ++progress.done;
    if (sinks.csv != nullptr) {
      std::fprintf(sinks.csv, "%s\n", FormatRow(RowOf(*study, task)).c_str());
      std::fflush(sinks.csv);
    }
    printer.Advance(*study, sinks);
    if (!running.empty()) progress.Show(*study, study->tasks[running.back().index]);
    std::fflush(stdout);
  }
  progress.Clear();
  if (failed) std::printf("tt-study: stopped\n");
  return !failed;
}

// ---- Positions and the list of searches --------------------------------

bool AcceptAny(const std::string&, std::string*) { return true; }

// Sets every position of a file up in a child process, so that the study's
// own process keeps its untouched evaluation state (each set-up scales the
// piece-square sources further); false with the first position refused.
bool CheckPositions(const std::vector<StudyPosition>& positions, const std::string& path,
                    const StudyBench& bench, std::string* problem) {
  struct Verdict {
    int refused;  // index of the first position refused, or -1
    char why[400];
  };
  int fds[2];
  if (pipe(fds) != 0) {
    *problem = "cannot check the positions";
    return false;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Verdict verdict{-1, ""};
    for (std::size_t i = 0; i < positions.size() && verdict.refused < 0; ++i) {
      std::string why;
      if (!bench.check(positions[i].fen, &why)) {
        verdict.refused = static_cast<int>(i);
        std::snprintf(verdict.why, sizeof verdict.why, "%s", why.c_str());
      }
    }
    const bool sent =
        write(fds[1], &verdict, sizeof verdict) == static_cast<ssize_t>(sizeof verdict);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Verdict verdict{-2, ""};
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(&verdict);
  while (pid > 0 && got < sizeof verdict) {
    const ssize_t n = read(fds[0], bytes + got, sizeof verdict - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (got != sizeof verdict || verdict.refused == -2) {
    *problem = "cannot check the positions";
    return false;
  }
  if (verdict.refused < 0) return true;
  const StudyPosition& bad = positions[verdict.refused];
  *problem = path + " line " + std::to_string(bad.line) + ": cannot use the position (" +
             verdict.why + "): " + bad.fen;
  return false;
}

bool CollectPositions(const StudyOptions& o, const StudyBench& bench,
                      std::vector<StudyPosition>* positions) {
  if (o.quick) {
    for (const QuickPosition& q : kQuickPositions) {
      positions->push_back({q.name, q.fen, q.depth, 0, 0});
    }
  } else if (!o.positionsPath.empty()) {
    std::string problem;
    if (!ReadPositionFile(o.positionsPath, AcceptAny, positions, &problem) ||
        !CheckPositions(*positions, o.positionsPath, bench, &problem)) {
      std::printf("tt-study: %s\n", problem.c_str());
      return false;
    }
    if (o.depth == 0) {
      std::printf("tt-study: the positions of a file need --depth N\n");
      return false;
    }
  } else {
    for (int i = 0; i < bench.count; ++i) {
      positions->push_back({bench.name(i), bench.fen(i), bench.depth(i), 0, i});
    }
  }
  for (StudyPosition& p : *positions) {
    if (o.depth > 0) p.depth = o.depth;
  }
  return true;
}

// The searches in the study's order: scheme, size, position, and with
// --time-to-depth every depth from 1 up to the position's own.
void BuildTasks(const StudyOptions& o, Study* study) {
  const int count = static_cast<int>(study->positions.size());
  const int first = o.rangeFirst > 0 ? std::min(o.rangeFirst, count + 1) - 1 : 0;
  const int last = o.rangeLast > 0 ? std::min(o.rangeLast, count) : count;
  for (int s = 0; s < static_cast<int>(study->schemes.size()); ++s) {
    for (int z = 0; z < static_cast<int>(study->sizes.size()); ++z) {
      for (int p = first; p < last; ++p) {
        const int deepest = study->positions[p].depth;
        for (int d = o.timeToDepth ? 1 : deepest; d <= deepest; ++d) {
          study->tasks.push_back({s, z, p, d, false, {}});
        }
      }
    }
  }
}

// ---- The CSV file ------------------------------------------------------

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

// Writes the header, the rows of every search done (in the study's order)
// and the summary lines to a file next to `path` and puts it in its place,
// so that an interruption leaves the old file or the new one.
bool RewriteCsv(const char* path, const std::vector<StudyRow>& rows,
                void (*summary)(std::FILE*, const void*), const void* context) {
  const std::string temporary = std::string(path) + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "%s\n", RowHeader());
  for (const StudyRow& row : rows) std::fprintf(file, "%s\n", FormatRow(row).c_str());
  if (summary != nullptr) summary(file, context);
  const bool written = std::fclose(file) == 0;
  if (!written || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// Takes the rows of an earlier run of the same study from the CSV file:
// the searches they describe are done. A row of another study is refused,
// since rewriting the file would lose it.
bool ResumeFromCsv(const char* path, Study* study) {
  if (!FileExists(path)) return true;
  std::vector<StudyRow> rows;
  std::string problem;
  int dropped = 0;
  if (!ReadRowFiles({path}, &rows, &problem, &dropped)) {
    std::printf("tt-study: %s\n", problem.c_str());
    return false;
  }
  std::map<std::string, std::size_t> byKey;
  for (std::size_t t = 0; t < study->tasks.size(); ++t) {
    byKey[RowKey(RowOf(*study, study->tasks[t]))] = t;
  }
  int reused = 0;
  for (const StudyRow& row : rows) {
    const auto found = byKey.find(RowKey(row));
    if (found == byKey.end()) {
      std::printf(
          "tt-study: %s holds rows of another study (%s %d-level 2^%d %s depth %d seed %lld); "
          "give another --csv FILE\n",
          path, PolicyName(row.scheme.policy), row.scheme.levels, row.sizeBits, row.name.c_str(),
          row.depth, static_cast<long long>(row.seed));
      return false;
    }
    Task& task = study->tasks[found->second];
    if (!task.done) ++reused;
    task.done = true;
    task.figures = row.figures;
  }
  if (!rows.empty() || dropped > 0) {
    std::printf("tt-study: resuming %s: %d of %zu searches done%s\n", path, reused,
                study->tasks.size(), dropped > 0 ? " (a row cut off is searched again)" : "");
  }
  return true;
}

std::vector<StudyRow> DoneRows(const Study& study) {
  std::vector<StudyRow> rows;
  for (const Task& t : study.tasks) {
    if (t.done) rows.push_back(RowOf(study, t));
  }
  return rows;
}

// ---- Summaries from rows -----------------------------------------------

// What the summary is drawn from: rows grouped by scheme, size and
// position, from one run or merged from many files.
struct RowSet {
  std::vector<Scheme> schemes;
  std::vector<int> sizes;
  std::vector<StudyRow> rows;  // in the study's order
};

// The position a row belongs to: its place in the list, then its set-up.
std::string PositionKey(const StudyRow& row) {
  char text[64];
  std::snprintf(text, sizeof text, "%010d,%lld,%d,", row.index, static_cast<long long>(row.seed),
                row.depth);
  return text + row.fen;
}

// Sorts the rows into the study's order and drops repeats of a search;
// false, with the reason printed, when two rows of one search differ in a
// figure other than the time.
bool OrderRows(std::vector<StudyRow> rows, RowSet* set) {
  std::stable_sort(rows.begin(), rows.end(), [](const StudyRow& a, const StudyRow& b) {
    const int sa = SchemeIndex(a.scheme), sb = SchemeIndex(b.scheme);
    if (sa != sb) return sa < sb;
    if (a.sizeBits != b.sizeBits) return a.sizeBits < b.sizeBits;
    return PositionKey(a) < PositionKey(b);
  });
  bool schemeSeen[kSchemeCount] = {};
  bool sizeSeen[kMaxSizeBits + 1] = {};
  for (const StudyRow& row : rows) {
    if (!set->rows.empty()) {
      const StudyRow& previous = set->rows.back();
      if (SchemeIndex(previous.scheme) == SchemeIndex(row.scheme) &&
          previous.sizeBits == row.sizeBits && PositionKey(previous) == PositionKey(row)) {
        const SearchFigures& a = previous.figures;
        const SearchFigures& b = row.figures;
        if (a.nodes != b.nodes || a.creditedNodes != b.creditedNodes || a.reads != b.reads ||
            a.hits != b.hits || a.writes != b.writes || a.collisions != b.collisions) {
          std::printf("tt-study: two rows of %s under %s %d-level at 2^%d differ\n",
                      row.name.c_str(), PolicyName(row.scheme.policy), row.scheme.levels,
                      row.sizeBits);
          return false;
        }
        continue;
      }
    }
    set->rows.push_back(row);
    schemeSeen[SchemeIndex(row.scheme)] = true;
    sizeSeen[row.sizeBits] = true;
  }
  for (int s = 0; s < kSchemeCount; ++s) {
    if (schemeSeen[s]) set->schemes.push_back(SchemeAt(s));
  }
  for (int bits = kMinSizeBits; bits <= kMaxSizeBits; ++bits) {
    if (sizeSeen[bits]) set->sizes.push_back(bits);
  }
  return true;
}

// The grid of every scheme, size and position that has all its rows; the
// positions that lack some are named and left out.
StudyGrid GridOf(const RowSet& set) {
  StudyGrid grid;
  grid.schemes = set.schemes;
  grid.sizes = set.sizes;
  std::map<std::string, std::vector<const StudyRow*>> byPosition;
  const std::size_t cells = set.schemes.size() * set.sizes.size();
  for (const StudyRow& row : set.rows) {
    std::vector<const StudyRow*>& slots = byPosition[PositionKey(row)];
    slots.resize(cells, nullptr);
    int s = 0, z = 0;
    while (SchemeIndex(set.schemes[s]) != SchemeIndex(row.scheme)) ++s;
    while (set.sizes[z] != row.sizeBits) ++z;
    slots[s * set.sizes.size() + z] = &row;
  }
  std::vector<const std::vector<const StudyRow*>*> complete;
  int incomplete = 0;
  for (const auto& [key, slots] : byPosition) {
    if (std::find(slots.begin(), slots.end(), nullptr) == slots.end()) {
      complete.push_back(&slots);
    } else {
      const StudyRow* any =
          *std::find_if(slots.begin(), slots.end(), [](const StudyRow* r) { return r != nullptr; });
      if (incomplete++ < 10) {
        std::printf("tt-study: %s (depth %d) lacks rows of some schemes or sizes; left out\n",
                    any->name.c_str(), any->depth);
      }
    }
  }
  if (incomplete > 10) std::printf("tt-study: %d positions left out in all\n", incomplete);
  grid.positions = static_cast<int>(complete.size());
  grid.figures.resize(cells * complete.size());
  for (std::size_t c = 0; c < cells; ++c) {
    for (std::size_t p = 0; p < complete.size(); ++p) {
      grid.figures[c * complete.size() + p] = (*complete[p])[c]->figures;
    }
  }
  return grid;
}

// Time and nodes to reach each depth: per scheme and size, the sums over
// the positions searched at least that deep.
void PrintTimeToDepth(const RowSet& set) {
  for (const int bits : set.sizes) {
    std::map<int, std::vector<SearchFigures>> byDepth;
    std::map<int, int> positionsAt;
    for (const StudyRow& row : set.rows) {
      if (row.sizeBits != bits) continue;
      std::vector<SearchFigures>& sums = byDepth[row.depth];
      sums.resize(set.schemes.size(), SearchFigures{});
      std::size_t s = 0;
      while (SchemeIndex(set.schemes[s]) != SchemeIndex(row.scheme)) ++s;
      sums[s].nodes += row.figures.nodes;
      sums[s].seconds += row.figures.seconds;
      if (s == 0) ++positionsAt[row.depth];
    }
    std::printf("\ntime to depth at 2^%d entries: nodes and seconds summed over the positions\n",
                bits);
    std::printf("%5s %9s", "depth", "positions");
    for (const Scheme& scheme : set.schemes) {
      char label[24];
      std::snprintf(label, sizeof label, "%s:%d", PolicyName(scheme.policy), scheme.levels);
      std::printf(" %12s %9s", label, "seconds");
    }
    if (set.schemes.size() >= 2) std::printf(" %7s %7s", "nodes", "time");
    std::printf("\n");
    for (const auto& [depth, sums] : byDepth) {
      std::printf("%5d %9d", depth, positionsAt[depth]);
      for (const SearchFigures& f : sums) {
        std::printf(" %12llu %9.3f", static_cast<unsigned long long>(f.nodes), f.seconds);
      }
      // The last scheme against the first.
      if (sums.size() >= 2) {
        const SearchFigures& a = sums.front();
        const SearchFigures& b = sums.back();
        std::printf(" %7.3f %7.3f",
                    a.nodes > 0 ? static_cast<double>(b.nodes) / static_cast<double>(a.nodes) : 0.0,
                    a.seconds > 0.0 ? b.seconds / a.seconds : 0.0);
      }
      std::printf("\n");
    }
  }
  if (set.schemes.size() >= 2) {
    std::printf("(the last two columns: the last scheme's nodes and time over the first's)\n");
  }
}

struct SummaryContext {
  const StudyGrid* grid;
  u64 seed;
};

// Prints the summary's tables and writes its lines to the file.
void WriteSummary(std::FILE* file, const void* context) {
  const SummaryContext& c = *static_cast<const SummaryContext*>(context);
  PrintSummary(*c.grid, c.seed, file);
}

// The summary of a set of rows on standard output, and with `csvPath` the
// rows and the summary lines as a CSV file.
bool Summarise(const RowSet& set, bool timeToDepth, bool printTotals, u64 seed,
               const char* csvPath) {
  if (set.rows.empty()) {
    std::printf("tt-study: no rows to summarise\n");
    return false;
  }
  if (timeToDepth) {
    PrintTimeToDepth(set);
    if (csvPath != nullptr && !RewriteCsv(csvPath, set.rows, nullptr, nullptr)) {
      std::printf("tt-study: cannot write %s\n", csvPath);
      return false;
    }
    return true;
  }
  const StudyGrid grid = GridOf(set);
  if (grid.positions == 0) {
    std::printf("tt-study: no position has rows of every scheme and size\n");
    return false;
  }
  if (printTotals) {
    PrintTotalsHeader();
    for (int s = 0; s < static_cast<int>(grid.schemes.size()); ++s) {
      for (int z = 0; z < static_cast<int>(grid.sizes.size()); ++z) {
        PrintTotalsRow(grid.schemes[s], grid.sizes[z], CellTotal(grid, s, z));
      }
    }
  }
  if (csvPath == nullptr) {
    PrintSummary(grid, seed, nullptr);
    return true;
  }
  const SummaryContext context{&grid, seed};
  if (!RewriteCsv(csvPath, set.rows, WriteSummary, &context)) {
    std::printf("tt-study: cannot write %s\n", csvPath);
    return false;
  }
  return true;
}

// ---- --list ------------------------------------------------------------

// A word as the shell reads it back: plain when it is safe, else quoted.
std::string ShellWord(const std::string& word) {
  bool plain = !word.empty();
  for (const char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("/._-+=:,@%^", c) == nullptr) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One command line per job: a scheme, a size and a chunk of positions, each
// printing its rows as CSV.
void ListJobs(const StudyOptions& o, const Study& study, const char* program) {
  const int count = static_cast<int>(study.positions.size());
  for (const Scheme& scheme : study.schemes) {
    for (const int bits : study.sizes) {
      for (int first = 1; first <= count; first += o.chunk) {
        std::string line = ShellWord(program) + " --tt-study --rows --jobs 1";
        if (o.quick) line += " --quick";
        if (!o.positionsPath.empty()) line += " --positions " + ShellWord(o.positionsPath);
        if (o.depth > 0) line += " --depth " + std::to_string(o.depth);
        if (o.timeToDepth) line += " --time-to-depth";
        char text[96];
        std::snprintf(text, sizeof text, " --seed %lld --schemes %s:%d --sizes %d --range %d-%d",
                      static_cast<long long>(study.seed), PolicyName(scheme.policy), scheme.levels,
                      bits, first, std::min(count, first + o.chunk - 1));
        std::printf("%s%s\n", line.c_str(), text);
      }
    }
  }
}

}  // namespace

void PrintTtStudyUsage() {
  std::printf(
      "usage: quintar-bench --tt-study [DEPTH] [options]\n"
      "  --quick             a small study that sets the schemes apart in seconds\n"
      "  --positions FILE    FEN or EPD positions, one a line (default: the bench's nine)\n"
      "  --depth N           every position to depth N (default: each bench position's own)\n"
      "  --schemes LIST      e.g. Big1:2,Deep:1,Old (both levels) or all (the default)\n"
      "  --sizes LIST        log2 of the entries: 8,12,16 or 8-20 or 8-20:2 (the default)\n"
      "  --all-sizes         every size from 2^8 to 2^20\n"
      "  --seed N            the hash-key seed (default: the bench's)\n"
      "  --jobs N            searches side by side (default: one per processor)\n"
      "  --csv FILE          rows and summary as CSV; resumes the run found in FILE\n"
      "  --time-to-depth     nodes and time to reach each depth, scheme against scheme\n"
      "                      (default schemes New:1,Big1:2)\n"
      "  --list              one command line per job instead of searching\n"
      "  --chunk N           positions per listed job (default %d)\n"
      "  --rows              CSV rows only on standard output (what listed jobs do)\n"
      "  --range A-B         only the positions A to B of the list (from 1)\n"
      "  --merge FILE...     the summary of the rows in the files (with --csv: one file)\n"
      "  --help              this list\n",
      kDefaultChunk);
}

int RunTtStudy(int argc, char** argv, const char* program, const StudyBench& bench) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintTtStudyUsage();
      return 0;
    }
  }
  StudyOptions o;
  if (!ParseOptions(argc, argv, &o)) return Usage();
  const u64 bootstrapSeed = static_cast<u64>(o.seed >= 0 ? o.seed : bench.defaultSeed);

  if (o.merge) {
    std::vector<StudyRow> rows;
    std::string problem;
    if (!ReadRowFiles(o.mergePaths, &rows, &problem)) {
      std::printf("tt-study: %s\n", problem.c_str());
      return 2;
    }
    RowSet set;
    if (!OrderRows(rows, &set)) return 2;
    std::printf("tt-study: %zu rows from %zu file(s), %zu schemes x %zu sizes\n", set.rows.size(),
                o.mergePaths.size(), set.schemes.size(), set.sizes.size());
    return Summarise(set, o.timeToDepth, true, bootstrapSeed, o.csvPath) ? 0 : 2;
  }

  Study study;
  study.schemes = o.schemes;
  study.sizes = o.sizes;
  study.seed = o.seed >= 0 ? o.seed : bench.defaultSeed;
  if (!CollectPositions(o, bench, &study.positions)) return 2;
  if (o.list) {
    ListJobs(o, study, program);
    return 0;
  }
  BuildTasks(o, &study);
  if (study.tasks.empty()) {
    std::printf("tt-study: the range holds no position\n");
    return 2;
  }

  RowSinks sinks;
  sinks.rowsOnStdout = o.rows;
  sinks.totalsOnStdout = !o.rows && !o.timeToDepth;
  if (o.csvPath != nullptr) {
    if (!ResumeFromCsv(o.csvPath, &study)) return 2;
    if (!RewriteCsv(o.csvPath, DoneRows(study), nullptr, nullptr) ||
        (sinks.csv = std::fopen(o.csvPath, "a")) == nullptr) {
      std::printf("tt-study: cannot write %s\n", o.csvPath);
      return 2;
    }
  }

  if (o.rows) {
    std::printf("%s\n", RowHeader());
  } else {
    const char* what = o.timeToDepth ? " (every depth up to it)" : "";
    if (o.depth > 0 || o.quick || !o.positionsPath.empty()) {
      std::printf("tt-study: %zu schemes x %zu sizes, %zu positions", study.schemes.size(),
                  study.sizes.size(), study.positions.size());
      if (!o.positionsPath.empty()) std::printf(" of %s", o.positionsPath.c_str());
      if (o.depth > 0) {
        std::printf(" to depth %d%s, %d job(s)\n", o.depth, what, o.jobs);
      } else {
        std::printf(" to their own depths%s, %d job(s)\n", what, o.jobs);
      }
    } else {
      std::printf(
          "tt-study: %zu schemes x %zu sizes, every position to its bench depth%s, %d "
          "job(s)\n",
          study.schemes.size(), study.sizes.size(), what, o.jobs);
    }
    if (!o.timeToDepth) PrintTotalsHeader();
  }
  const auto start = std::chrono::steady_clock::now();
  const bool complete = RunTasks(&study, bench, o.jobs, sinks);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (sinks.csv != nullptr && std::fclose(sinks.csv) != 0) {
    std::printf("tt-study: cannot write %s\n", o.csvPath);
    return 2;
  }
  if (!complete) return 2;
  if (o.rows) return 0;

  RowSet set;
  if (!OrderRows(DoneRows(study), &set)) return 2;
  if (!Summarise(set, o.timeToDepth, false, bootstrapSeed, o.csvPath)) return 2;
  std::printf("tt-study: %zu searches of %zu positions in %.1f s\n", study.tasks.size(),
              study.positions.size(), seconds);
  return 0;
}

}  // namespace quintar
