/*
 * Compares the schemes of a filled StudyGrid and reports the result as tables and, on request, CSV
 * lines. PrintSummary drives it: TotalsRelative compares sums over all positions, where large
 * trees weigh most, while SummariseSize compares position by position, so that each position used
 * counts equally. The results are computed once and shared by the tables and WriteSummaryLines.
 * The totals header and row printers stand apart and can be called while searches are still coming
 * in.
 */
#include "tools/bench/studysummary.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace quintar {

namespace {

constexpr int kResamples = 2000;
constexpr double kLowQuantile = 0.025;
constexpr double kHighQuantile = 0.975;

unsigned long long Wide(u64 value) { return static_cast<unsigned long long>(value); }

// The width must match the number format of the rows printed below it: 6 for single figures, 13
// for intervals.
void PrintSizeColumns(const StudyGrid& grid, int width) {
  std::printf("%-7s %6s", "policy", "levels");
  for (const int bits : grid.sizes) {
    char label[8];
    std::snprintf(label, sizeof label, "2^%d", bits);
    std::printf(" %*s", width, label);
  }
  std::printf("\n");
}

// The nodes of every scheme relative to the fewest at its size, from the
// totals over all positions (the study's figure before per-position rows).
std::vector<double> TotalsRelative(const StudyGrid& grid) {
  // The result is flat, with scheme s and size z at s * sizes + z. Totals of 1200 and 1000 nodes
  // at one size become 1.2 and 1.0.
  const int schemes = static_cast<int>(grid.schemes.size());
  const int sizes = static_cast<int>(grid.sizes.size());
  std::vector<double> relative(static_cast<std::size_t>(schemes) * sizes, 1.0);
  for (int z = 0; z < sizes; ++z) {
    // Starts from scheme 0, so the grid must hold at least one scheme.
    u64 fewest = CellTotal(grid, 0, z).nodes;
    for (int s = 1; s < schemes; ++s) fewest = std::min(fewest, CellTotal(grid, s, z).nodes);
    for (int s = 0; s < schemes; ++s) {
      const u64 nodes = CellTotal(grid, s, z).nodes;
      relative[s * sizes + z] =
          fewest > 0 ? static_cast<double>(nodes) / static_cast<double>(fewest) : 1.0;
    }
  }
  return relative;
}

// One scheme at one size. The first three are ratios to the best scheme, so none is below 1; best
// is a count of positions.
struct PositionSummary {
  double mean, low, high;
  int best;
};

// For one size: log of each scheme's nodes relative to the best scheme on
// each position (positions where no scheme searched a node are left out),
// the geometric mean, the bootstrap interval and the count of positions
// where the scheme was best (ties count for every scheme tied).
std::vector<PositionSummary> SummariseSize(const StudyGrid& grid, int z, std::mt19937_64* rng,
                                           int* usedPositions) {
  const int schemes = static_cast<int>(grid.schemes.size());
  std::vector<std::vector<double>> logs(schemes);
  // These starting values are also the answer when no position can be used.
  std::vector<PositionSummary> out(schemes, PositionSummary{1.0, 1.0, 1.0, 0});
  for (int p = 0; p < grid.positions; ++p) {
    u64 fewest = grid.At(0, z, p).nodes;
    for (int s = 1; s < schemes; ++s) fewest = std::min(fewest, grid.At(s, z, p).nodes);
    // A single scheme with zero nodes is enough to skip the position, since the ratios below
    // divide by the fewest.
    if (fewest == 0) continue;
    for (int s = 0; s < schemes; ++s) {
      const u64 nodes = grid.At(s, z, p).nodes;
      // Averaging logs and taking exp at the end gives the geometric mean: ratios 1 and 4 have
      // logs 0 and 1.386, mean 0.693, and so a result of 2.
      logs[s].push_back(std::log(static_cast<double>(nodes) / static_cast<double>(fewest)));
      if (nodes == fewest) ++out[s].best;
    }
  }
  // Every position used adds one log to every scheme, so the first scheme's length holds for all.
  const int n = static_cast<int>(logs[0].size());
  *usedPositions = n;
  if (n == 0) return out;
  // The same resampled positions for every scheme, so the intervals of
  // different schemes at one size come from the same draws.
  std::vector<std::vector<double>> means(schemes, std::vector<double>(kResamples));
  std::vector<int> drawn(n);
  for (int r = 0; r < kResamples; ++r) {
    // Draws n positions with replacement, so some repeat and others are missing. The standard
    // fixes the output of mt19937_64 but not that of its distributions, so the plain remainder
    // gives the same draws with any library.
    for (int& d : drawn) d = static_cast<int>((*rng)() % static_cast<u64>(n));
    for (int s = 0; s < schemes; ++s) {
      double sum = 0.0;
      for (const int d : drawn) sum += logs[s][d];
      means[s][r] = sum / n;
    }
  }
  for (int s = 0; s < schemes; ++s) {
    double sum = 0.0;
    for (const double v : logs[s]) sum += v;
    // Sorted so that a quantile can be read off by index.
    std::sort(means[s].begin(), means[s].end());
    // The mean comes from the positions themselves; the resamples only supply the interval.
    out[s].mean = std::exp(sum / n);
    // With 2000 resamples the bounds are elements 50 and 1949, which leaves 50 means outside on
    // either side.
    out[s].low = std::exp(means[s][static_cast<int>(kLowQuantile * kResamples)]);
    out[s].high = std::exp(means[s][static_cast<int>(kHighQuantile * kResamples) - 1]);
  }
  return out;
}

// Lines start with "#", "total" or "geomean" because ParseLine passes over exactly these, so a
// file with a summary can still be resumed or merged.
void WriteSummaryLines(const StudyGrid& grid, const std::vector<double>& relative,
                       const std::vector<std::vector<PositionSummary>>& bySize, int used,
                       std::FILE* csv) {
  const int schemes = static_cast<int>(grid.schemes.size());
  const int sizes = static_cast<int>(grid.sizes.size());
  std::fprintf(csv,
               "# total,policy,levels,entries,nodes,credited_nodes,tt_reads,tt_hits,tt_writes,"
               "tt_collisions,seconds,relative_nodes\n");
  for (int s = 0; s < schemes; ++s) {
    for (int z = 0; z < sizes; ++z) {
      const SearchFigures f = CellTotal(grid, s, z);
      char credited[24] = "";
      // Decided by the policy, as in FormatRow, so a BigAll line has a figure even when its credit
      // is zero.
      if (PolicyCredits(grid.schemes[s].policy)) {
        std::snprintf(credited, sizeof credited, "%llu", Wide(f.creditedNodes));
      }
      std::fprintf(csv, "total,%s,%d,%llu,%llu,%s,%llu,%llu,%llu,%llu,%.3f,%.4f\n",
                   PolicyName(grid.schemes[s].policy), grid.schemes[s].levels,
                   Wide(u64{1} << grid.sizes[z]), Wide(f.nodes), credited, Wide(f.reads),
                   Wide(f.hits), Wide(f.writes), Wide(f.collisions), f.seconds,
                   relative[s * sizes + z]);
    }
  }
  std::fprintf(csv, "# geomean,policy,levels,entries,positions,relative_nodes,low95,high95,best\n");
  for (int s = 0; s < schemes; ++s) {
    for (int z = 0; z < sizes; ++z) {
      // Here the size is the outer index, unlike in the flat relative vector.
      const PositionSummary& g = bySize[z][s];
      std::fprintf(csv, "geomean,%s,%d,%llu,%d,%.4f,%.4f,%.4f,%d\n",
                   PolicyName(grid.schemes[s].policy), grid.schemes[s].levels,
                   Wide(u64{1} << grid.sizes[z]), used, g.mean, g.low, g.high, g.best);
    }
  }
}

}  // namespace

// Adds everything up again on each call; a grid without positions gives zeros.
SearchFigures CellTotal(const StudyGrid& grid, int s, int z) {
  SearchFigures total{};
  for (int p = 0; p < grid.positions; ++p) {
    AddFigures(&total, grid.At(s, z, p));
  }
  return total;
}

// The column widths must stay equal to those in PrintTotalsRow.
void PrintTotalsHeader() {
  std::printf("%-7s %6s %8s %11s %11s %11s %11s %11s %11s %9s\n", "policy", "levels", "entries",
              "nodes", "credited", "reads", "hits", "writes", "collisions", "seconds");
}

void PrintTotalsRow(const Scheme& scheme, int sizeBits, const SearchFigures& f) {
  char entries[8];
  std::snprintf(entries, sizeof entries, "2^%d", sizeBits);
  char credited[24] = "-";
  // Decided by the figures, not the policy: BigAll also shows "-" when no credit was given.
  if (f.creditedNodes != f.nodes) {
    std::snprintf(credited, sizeof credited, "%llu", Wide(f.creditedNodes));
  }
  std::printf("%-7s %6d %8s %11llu %11s %11llu %11llu %11llu %11llu %9.3f\n",
              PolicyName(scheme.policy), scheme.levels, entries, Wide(f.nodes), credited,
              Wide(f.reads), Wide(f.hits), Wide(f.writes), Wide(f.collisions), f.seconds);
}

// The grid needs at least one scheme, and its figures must cover every scheme, size and position.
void PrintSummary(const StudyGrid& grid, u64 seed, std::FILE* csv) {
  const int schemes = static_cast<int>(grid.schemes.size());
  const int sizes = static_cast<int>(grid.sizes.size());
  const std::vector<double> relative = TotalsRelative(grid);
  std::printf("\nnodes relative to the fewest at each size (1.000 = best scheme)\n");
  PrintSizeColumns(grid, 6);
  for (int s = 0; s < schemes; ++s) {
    std::printf("%-7s %6d", PolicyName(grid.schemes[s].policy), grid.schemes[s].levels);
    for (int z = 0; z < sizes; ++z) std::printf(" %6.3f", relative[s * sizes + z]);
    std::printf("\n");
  }

  // One generator serves all sizes in turn, so the intervals of a size depend on the sizes before
  // it as well as on the seed.
  std::mt19937_64 rng(seed);
  std::vector<std::vector<PositionSummary>> bySize;
  int used = 0;
  // Fills bySize in the order of grid.sizes, so it is read as bySize[z][s] from here on.
  for (int z = 0; z < sizes; ++z) bySize.push_back(SummariseSize(grid, z, &rng, &used));
  std::printf(
      "\nper position: geometric mean of nodes relative to the best scheme on the position,\n"
      "over %d positions, with a 95%% bootstrap interval (%d resamples of the positions)\n",
      used, kResamples);
  PrintSizeColumns(grid, 6);
  for (int s = 0; s < schemes; ++s) {
    std::printf("%-7s %6d", PolicyName(grid.schemes[s].policy), grid.schemes[s].levels);
    for (int z = 0; z < sizes; ++z) std::printf(" %6.3f", bySize[z][s].mean);
    std::printf("\n");
  }
  std::printf("\n95%% interval of the geometric mean\n");
  // Thirteen characters hold an interval such as 12.345-12.345.
  PrintSizeColumns(grid, 13);
  for (int s = 0; s < schemes; ++s) {
    std::printf("%-7s %6d", PolicyName(grid.schemes[s].policy), grid.schemes[s].levels);
    for (int z = 0; z < sizes; ++z) {
      char interval[32];
      std::snprintf(interval, sizeof interval, "%.3f-%.3f", bySize[z][s].low, bySize[z][s].high);
      std::printf(" %13s", interval);
    }
    std::printf("\n");
  }
  std::printf("\npositions where the scheme searched the fewest nodes (ties count for each)\n");
  PrintSizeColumns(grid, 6);
  for (int s = 0; s < schemes; ++s) {
    std::printf("%-7s %6d", PolicyName(grid.schemes[s].policy), grid.schemes[s].levels);
    for (int z = 0; z < sizes; ++z) std::printf(" %6d", bySize[z][s].best);
    std::printf("\n");
  }

  // The tables are already printed by now; the file is only written to and stays open for the
  // caller to close.
  if (csv == nullptr) return;
  WriteSummaryLines(grid, relative, bySize, used, csv);
}

}  // namespace quintar
