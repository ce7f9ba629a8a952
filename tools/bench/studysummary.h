// The summary of a table study: today's totals per scheme and size, and per
// size each scheme's geometric mean over the positions of its nodes
// relative to the best scheme on that position, with a 95 % bootstrap
// interval over the positions and the number of positions where it was best.
#pragma once

#include <cstdio>
#include <vector>

#include "tools/bench/studyrows.h"

namespace quintar {

// Every search of a study: schemes x sizes x positions, the figures of
// scheme s, size z and position p at (s * sizes + z) * positions + p.
struct StudyGrid {
  std::vector<Scheme> schemes;
  std::vector<int> sizes;
  int positions = 0;
  std::vector<SearchFigures> figures;

  const SearchFigures& At(int s, int z, int p) const {
    return figures[(static_cast<std::size_t>(s) * sizes.size() + z) * positions + p];
  }
};

// The figures of one scheme at one size summed over the positions.
SearchFigures CellTotal(const StudyGrid& grid, int s, int z);

void PrintTotalsHeader();
// One line of the totals: scheme, size and the summed counters.
void PrintTotalsRow(const Scheme& scheme, int sizeBits, const SearchFigures& total);

// Prints the totals' relative nodes and the per-position summary, and with
// `csv` also writes both to it as lines that begin with "total" and
// "geomean". The bootstrap draws its resamples from a generator seeded with
// `seed`, so the intervals repeat.
void PrintSummary(const StudyGrid& grid, u64 seed, std::FILE* csv);

}  // namespace quintar
