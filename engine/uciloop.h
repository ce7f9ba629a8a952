// The UCI protocol: the session a client opens with "uci", its commands,
// and the searches of "go" with their "info" and "bestmove" lines.
#pragma once

namespace quintar {

// Waits for the first line of input and tells whether it is "uci" (it is
// not taken).
bool NextLineIsUci();

// Reads and carries out UCI commands until "quit" (which ends the process)
// or the end of input. From here on only UCI's lines go to standard
// output; the engine's remarks go out as "info string" lines.
void RunUciSession();

// Carries out one line of a UCI session (exposed for tests).
void CarryOutUciLine(const char* line);

// The values of this file's globals at process start.
void ResetUciLoopState();

}  // namespace quintar
