#include "engine/memorylimit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "search/transposition.h"

namespace quintar {

int TtBitsForMemory(i64 limitBytes, i64 engineBytes) {
  const i64 room = limitBytes - engineBytes;
  int bits = kSmallestMemoryTtBits;
  while (bits < kLargestMemoryTtBits &&
         (i64{1} << (bits + 1)) * static_cast<i64>(sizeof(TtEntry)) <= room) {
    ++bits;
  }
  return bits;
}

namespace {

i64 PageBytes() {
  const long bytes = sysconf(_SC_PAGESIZE);
  return bytes > 0 ? bytes : 4096;
}

// The resident set of the process, from /proc/self/statm (pages); 0 when
// it cannot be read.
i64 ResidentBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  return read == 2 ? static_cast<i64>(resident) * PageBytes() : 0;
}

// The resident pages of the table's block, by asking the kernel page by
// page (the table is cleared when it is made, so normally all of it).
i64 TableResidentBytes() {
  if (transpositionTable == nullptr) return 0;
  const i64 page = PageBytes();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(transpositionTable);
  const std::uintptr_t bytes = (std::uintptr_t{2} << nrTtBits) * sizeof(TtEntry);
  const std::uintptr_t first = start / page * page;
  const std::uintptr_t length = start + bytes - first;
  std::vector<unsigned char> resident((length + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), length, resident.data()) != 0) {
    return static_cast<i64>(bytes);
  }
  i64 pages = 0;
  for (const unsigned char flags : resident) pages += flags & 1;
  return pages * page;
}

}  // namespace

i64 EngineResidentBytes() {
  const i64 total = ResidentBytes();
  const i64 table = TableResidentBytes();
  return total > table ? total - table : 0;
}

}  // namespace quintar
