#include "tools/searchsetup.h"

#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/engineturn.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"

namespace quintar {

void PrepareDepthOnlySearch() {
  moveTimeBudget = kDepthOnlyBudget;
  depthLimit = 96;
  maxSearchDepth = 80;
  SetAnalyzeMode(0);
  SetPostThinking(0);
  SetIcsMode(0);
  SetMoveNowRequest(0);
  SetPositionEdited(0);
  SetShowHashStats(0);
  SetForceMode(0);
  lastMoveScore = 0.0f;
  rootScore = 0;
}

}  // namespace quintar
