// The figures of the table study, one row per search: which scheme, table
// size and position were searched, and what the engine's counters said. The
// rows are written as CSV lines, read back to resume a run and merged from
// the output of separate jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"

namespace quintar {

// A replacement policy (kKeepNew ... kKeepBigAll) with one or two levels.
struct Scheme {
  u8 policy;
  int levels;
};

constexpr int kPolicyCount = 5;
constexpr int kSchemeCount = 2 * kPolicyCount;
// Table sizes, as log2 of the entries in use, that the study accepts: from
// the smallest table the engine takes to 2^22 (a one-level table of 2^22
// entries allocates 2^23 records, 160 MiB per job).
constexpr int kMinSizeBits = 8;
constexpr int kMaxSizeBits = 22;

// The ten schemes in the study's order: New, Old, Deep, Big1, BigAll, each
// with one level and then two.
Scheme SchemeAt(int index);
int SchemeIndex(const Scheme& scheme);
const char* PolicyName(u8 policy);
// The policy of a name as the study prints it (case does not matter);
// false for anything else.
bool PolicyFromName(const std::string& name, u8* policy);
// Only BigAll credits the subtree sizes of table hits to the node count.
inline bool PolicyCredits(u8 policy) { return policy == 4; }

// What one search counted. Everything is kept in 64 bits, so sums over a
// study cannot wrap. The record crosses a pipe from the process that
// searched, so it holds plain values only.
struct SearchFigures {
  u64 nodes;          // the engine's printed node count
  u64 creditedNodes;  // nodes with BigAll's credit for stored subtrees
  u64 reads, hits, writes, collisions;
  double seconds;
};

// Adds the figures of one search to a sum of searches.
inline void AddFigures(SearchFigures* total, const SearchFigures& f) {
  total->nodes += f.nodes;
  total->creditedNodes += f.creditedNodes;
  total->reads += f.reads;
  total->hits += f.hits;
  total->writes += f.writes;
  total->collisions += f.collisions;
  total->seconds += f.seconds;
}

// One search of the study: the scheme, the table size, the key seed, the
// depth, the position (its place in the study's list, its name and FEN) and
// the figures.
struct StudyRow {
  Scheme scheme;
  int sizeBits;
  i64 seed;
  int depth;
  int index;  // 1-based place in the position list
  std::string name;
  std::string fen;
  SearchFigures figures;
};

// The CSV header line (without the newline).
const char* RowHeader();
// The row as one CSV line (without the newline). The credited column is
// empty for the policies that give no credit.
std::string FormatRow(const StudyRow& row);

enum class LineKind { kRow, kHeader, kOther, kBad };
// Reads one line of a study file: a row (into *row), the header, a line of
// the summary or a comment (kOther, also empty lines), or something else
// (kBad, with the reason in *problem).
LineKind ParseLine(const std::string& line, StudyRow* row, std::string* problem);

// The identity of a search, without its figures: the scheme, size, seed,
// depth, place in the list and FEN. Two rows with the same key are the same
// search and must count the same.
std::string RowKey(const StudyRow& row);

// Reads every row of the files; a header, summary and comment lines are
// passed over. A line that is none of these stops the reading with the file
// and line in *problem, except a last line cut off without its newline (a
// run interrupted while writing), which is dropped and counted in
// *dropped when it is given.
bool ReadRowFiles(const std::vector<std::string>& paths, std::vector<StudyRow>* rows,
                  std::string* problem, int* dropped = nullptr);

}  // namespace quintar
