// Leaf count of the legal move tree from the current position.
#pragma once

#include <cstdint>

namespace quintar {

// Number of leaf nodes `depth` plies below the current position, counted
// with GenerateMoves, MakeMove and UnmakeMove (depth 0 gives 1).
std::uint64_t PerftCount(int depth);

}  // namespace quintar
