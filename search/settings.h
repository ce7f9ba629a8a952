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

// The values at process start.
void ResetSearchSettings();

void SetPostThinking(int on);
void SetIcsMode(int on);
void SetAnalyzeMode(int on);
void SetShowHashStats(int on);
void SetPositionEdited(int on);
void SetMoveNowRequest(int on);

}  // namespace quintar
