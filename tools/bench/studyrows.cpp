/*
 * Converts study rows to CSV lines and back, and maps schemes to list indices and policy names.
 * FormatRow and ParseLine must agree on the order and number of the columns, since fields are
 * recognised by place alone. ReadRowFiles cuts whole files into lines, hands each to ParseLine and
 * decides what an unfinished last line means. RowKey then lets a caller match a row that was read
 * with a search it plans.
 */
#include "tools/bench/studyrows.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quintar {

namespace {

// Indexed by policy number, so the order is fixed: PolicyCredits relies on 4 being BigAll.
constexpr const char* kPolicyNames[kPolicyCount] = {"New", "Old", "Deep", "Big1", "BigAll"};
// Must equal the number of columns in RowHeader and of fields FormatRow writes.
constexpr int kRowFields = 15;

unsigned long long Wide(u64 value) { return static_cast<unsigned long long>(value); }

// Keeps empty fields, so "a,,b" gives three and an empty line gives one; the result is never
// empty. Quotes have no meaning here, so a comma inside a name would shift every later field.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

// A whole unsigned decimal number that fits 64 bits.
bool ReadCount(const std::string& text, u64* value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits; larger 20-digit numbers are
  // caught through errno below.
  if (text.empty() || text.size() > 20) return false;
  for (const char c : text) {
    // Refuses a sign, which strtoull would accept: "-1" would otherwise read as 2^64 - 1.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // strtoull sets errno on overflow but does not clear it on success, so an old error would look
  // like a new one.
  errno = 0;
  const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0) return false;
  *value = parsed;
  return true;
}

// Takes the whole text or nothing: trailing characters, overflow and values outside [low, high]
// all fail and leave *value alone.
bool ReadInt(const std::string& text, i64 low, i64 high, i64* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

}  // namespace

// Index 7 gives policy 7 / 2 = 3 and levels 7 % 2 + 1 = 2, Big1 with two levels; SchemeIndex turns
// that back into 3 * 2 + 2 - 1 = 7. Neither checks its range.
Scheme SchemeAt(int index) { return {static_cast<u8>(index / 2), index % 2 + 1}; }

int SchemeIndex(const Scheme& scheme) { return scheme.policy * 2 + scheme.levels - 1; }

// The policy must be below kPolicyCount; nothing is checked here.
const char* PolicyName(u8 policy) { return kPolicyNames[policy]; }

// Compares whole names, never prefixes, and leaves *policy unchanged when none matches.
bool PolicyFromName(const std::string& name, u8* policy) {
  for (int p = 0; p < kPolicyCount; ++p) {
    const std::string known = kPolicyNames[p];
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(name[i])) !=
          std::tolower(static_cast<unsigned char>(known[i]))) {
        same = false;
      }
    }
    if (same) {
      *policy = static_cast<u8>(p);
      return true;
    }
  }
  return false;
}

// ParseLine compares a header with this text exactly, so changing a column name makes files with
// the former header unreadable.
const char* RowHeader() {
  return "policy,levels,entries,seed,depth,index,position,fen,nodes,credited_nodes,tt_reads,"
         "tt_hits,tt_writes,tt_collisions,seconds";
}

std::string FormatRow(const StudyRow& row) {
  const SearchFigures& f = row.figures;
  char credited[24] = "";
  // Left empty for the other policies; ParseLine refuses such a row if the column holds anything.
  if (PolicyCredits(row.scheme.policy)) {
    std::snprintf(credited, sizeof credited, "%llu", Wide(f.creditedNodes));
  }
  char text[512];
  std::snprintf(text, sizeof text, "%s,%d,%llu,%lld,%d,%d,", PolicyName(row.scheme.policy),
                row.scheme.levels, Wide(u64{1} << row.sizeBits), static_cast<long long>(row.seed),
                row.depth, row.index);
  std::string line = text;
  // Name and FEN can have any length, so they are joined as strings instead of going through the
  // fixed buffer.
  line += row.name + "," + row.fen + ",";
  std::snprintf(text, sizeof text, "%llu,%s,%llu,%llu,%llu,%llu,%.4f", Wide(f.nodes), credited,
                Wide(f.reads), Wide(f.hits), Wide(f.writes), Wide(f.collisions), f.seconds);
  return line + text;
}

// Fills a local row and copies it out only at the end, so *row is untouched unless the result is
// kRow.
LineKind ParseLine(const std::string& line, StudyRow* row, std::string* problem) {
  if (line.empty() || line[0] == '#') return LineKind::kOther;
  if (line == RowHeader()) return LineKind::kHeader;
  const std::vector<std::string> fields = SplitFields(line);
  // Must come before the field count, because summary lines are shorter: 12 fields for "total" and
  // 9 for "geomean".
  if (fields[0] == "total" || fields[0] == "geomean") return LineKind::kOther;
  if (fields.size() != kRowFields) {
    *problem = "not a row of the study (" + std::to_string(fields.size()) + " fields, not " +
               std::to_string(kRowFields) + ")";
    return LineKind::kBad;
  }
  StudyRow r{};
  i64 levels = 0, seed = 0, depth = 0, index = 0;
  u64 entries = 0;
  if (!PolicyFromName(fields[0], &r.scheme.policy)) {
    *problem = "unknown policy " + fields[0];
    return LineKind::kBad;
  }
  // These ranges also make the casts to int below exact.
  if (!ReadInt(fields[1], 1, 2, &levels) || !ReadCount(fields[2], &entries) ||
      !ReadInt(fields[3], 0, INT64_MAX, &seed) || !ReadInt(fields[4], 1, 99, &depth) ||
      !ReadInt(fields[5], 1, 1 << 30, &index) || fields[7].empty()) {
    *problem = "a row with an unreadable scheme, size, seed, depth or position";
    return LineKind::kBad;
  }
  r.scheme.levels = static_cast<int>(levels);
  r.sizeBits = -1;
  // Undoes the shift in FormatRow: 4096 entries give 12 bits, while 4000 match no power and leave
  // -1.
  for (int bits = kMinSizeBits; bits <= kMaxSizeBits; ++bits) {
    if (entries == u64{1} << bits) r.sizeBits = bits;
  }
  if (r.sizeBits < 0) {
    *problem = "a table size that is not a power of two from 2^8 to 2^22";
    return LineKind::kBad;
  }
  r.seed = seed;
  r.depth = static_cast<int>(depth);
  r.index = static_cast<int>(index);
  r.name = fields[6];
  r.fen = fields[7];
  SearchFigures& f = r.figures;
  const bool credits = PolicyCredits(r.scheme.policy);
  if (!ReadCount(fields[8], &f.nodes) ||
      !(credits ? ReadCount(fields[9], &f.creditedNodes) : fields[9].empty()) ||
      !ReadCount(fields[10], &f.reads) || !ReadCount(fields[11], &f.hits) ||
      !ReadCount(fields[12], &f.writes) || !ReadCount(fields[13], &f.collisions)) {
    *problem = "a row with unreadable counts";
    return LineKind::kBad;
  }
  // Without credit both counts are equal, so sums of creditedNodes stay meaningful for every
  // policy.
  if (!credits) f.creditedNodes = f.nodes;
  char* end = nullptr;
  f.seconds = std::strtod(fields[14].c_str(), &end);
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too.
  if (fields[14].empty() || *end != '\0' || !(f.seconds >= 0.0)) {
    *problem = "a row with unreadable seconds";
    return LineKind::kBad;
  }
  *row = r;
  return LineKind::kRow;
}

// The name is left out, so a renamed position still matches its earlier row.
std::string RowKey(const StudyRow& row) {
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d,%d,%lld,%d,%d,", row.scheme.policy, row.scheme.levels,
                row.sizeBits, static_cast<long long>(row.seed), row.depth, row.index);
  return text + row.fen;
}

// Appends to *rows as it goes, so rows read before a failure remain there.
bool ReadRowFiles(const std::vector<std::string>& paths, std::vector<StudyRow>* rows,
                  std::string* problem, int* dropped) {
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *problem = "cannot read " + path;
      return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
      const std::size_t newline = text.find('\n', start);
      const bool complete = newline != std::string::npos;
      std::string line = text.substr(start, complete ? newline - start : std::string::npos);
      start = complete ? newline + 1 : text.size();
      ++lineNumber;
      // Without this, a header from a file with CRLF line ends would not equal RowHeader.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      StudyRow row;
      std::string why;
      const LineKind kind = ParseLine(line, &row, &why);
      // A row cut inside its last field can still parse, with 1.2345 seconds read as 1.2, so the
      // newline is what proves it whole.
      if (kind == LineKind::kRow && complete) {
        rows->push_back(row);
      } else if (kind == LineKind::kRow || kind == LineKind::kBad) {
        // Only the last line of a file can lack its newline. When dropped is null, the same line
        // is an error instead.
        if (!complete && dropped != nullptr) {
          ++*dropped;  // cut off while it was written
          continue;
        }
        *problem = path + " line " + std::to_string(lineNumber) + ": " +
                   (kind == LineKind::kBad ? why : "the last line has no end");
        return false;
      }
    }
  }
  return true;
}

}  // namespace quintar
