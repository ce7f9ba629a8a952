// The engine's turn: search, game-end rules, the move and its score.
#pragma once

#include "board/types.h"

namespace quintar {

// Resignation after kDefaultResignCount moves in a row scored below
// -kDefaultResignScore, unless the configuration file says otherwise.
constexpr int kDefaultResignScore = 900;
constexpr int kDefaultResignCount = 3;

extern i16 rootScore;
extern float lastMoveScore;
extern int resignEnabled, resignScore, resignCount, resignCounter;
extern int drawOfferEnabled, futileOfferMade;

// The values of this file's globals at process start.
void ResetEngineTurnState();

// Returns false when the game has ended in a way that ends the process
// (mated, resigned, draw claimed).
bool EngineTurn();

// The game-end and output rules applied to a search result (exposed so the
// rules can be tested with scripted scores). Same return as EngineTurn.
bool FinishEngineTurn(const Move& best, i16 score);

}  // namespace quintar
