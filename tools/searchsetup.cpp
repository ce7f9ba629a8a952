/*
 * Writes fixed values over the search and front-end settings that persist between searches.
 */
#include "tools/searchsetup.h"

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"

namespace quintar {

void PrepareDepthOnlySearch() {
  SetMoveTimeBudget(kDepthOnlyBudget);
  // A caller's own depth must be set after this call, which overwrites both depth settings.
  SetDepthLimit(kMaxDepthLimit);
  SetMaxSearchDepth(kDefaultMaxSearchDepth);
  SetAnalyzeMode(0);
  SetPostThinking(0);
  SetIcsMode(0);
  SetMoveNowRequest(0);
  SetPositionEdited(0);
  SetShowHashStats(0);
  SetForceMode(0);
  ClearScores();
}

}  // namespace quintar
