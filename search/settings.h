// The settings of the front end that the searches read: thinking output,
// chess-server mode, analysis, statistics, an edited start position and a
// pending move-now request. The front end changes them only through the
// operations here.
#pragma once

namespace quintar {

extern int postThinking;    // thinking lines after each iteration ("post")
extern int icsMode;         // whispers to the chess server ("ics")
extern int analyzeMode;     // no early stops ("analyze" until "exit")
extern int showHashStats;   // statistics lines (configuration file)
extern int positionEdited;  // the game started from an edit-mode position
extern int moveNowRequest;  // stop the next search at once ("?")
// The protocol's standard forms in the engine's move and thinking lines:
// plain coordinate moves ("e2e4", "e1g1", "e7e8q"), scores in centipawns
// and mates as 100000 + N. 0 writes the engine's own move text and scores
// in evaluation units (quintar.ini plain_moves).
extern int plainMoves;
// The searches report in UCI's forms: "info" lines for the iterations,
// with a line whenever another root move becomes the best.
extern int uciOutput;

// The values at process start.
void ResetSearchSettings();

void SetPostThinking(int on);
void SetIcsMode(int on);
void SetAnalyzeMode(int on);
void SetShowHashStats(int on);
void SetPositionEdited(int on);
void SetMoveNowRequest(int on);
void SetPlainMoves(int on);
void SetUciOutput(int on);

}  // namespace quintar
