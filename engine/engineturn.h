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
// The last root score and move score back to 0, as before a first move.
void ClearScores();

// The root search of the engine's turn and of analysis: when the side to
// move has no legal move, prints the result (stalemate, or the mate the
// engine's last move announced) and stops playing with a move-now request
// pending. Returns RootSearch's result.
bool SearchRoot(i8 depth, Move* best, i16* score);

// Before the engine's search outside analysis: once both sides are down to
// the endgame material the endgame phase begins, and a line says so.
void NoteEndgameIfReached();

// Returns false when the game has ended in a way that ends the process
// (mated, resigned, draw claimed).
bool EngineTurn();

// The game-end and output rules applied to a search result (exposed so the
// rules can be tested with scripted scores). Same return as EngineTurn.
bool FinishEngineTurn(const Move& best, i16 score);

}  // namespace quintar
