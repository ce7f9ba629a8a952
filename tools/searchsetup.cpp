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
  analyzeMode = 0;
  postThinking = 0;
  icsMode = 0;
  moveNowRequest = 0;
  positionEdited = 0;
  showHashStats = 0;
  forceMode = 0;
  lastMoveScore = 0.0f;
  rootScore = 0;
}

}  // namespace quintar
