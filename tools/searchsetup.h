// The settings a search reads, as after "new" and "sd" with thinking output
// off, for the tools and tests that search positions by depth.
#pragma once

#include "board/types.h"
#include "search/timecontrol.h"

namespace quintar {

// Puts every front-end and search setting that a root search reads to the
// same values, so that no earlier search changes the next tree.
void PrepareDepthOnlySearch();

}  // namespace quintar
