// One operation that puts every process-wide global of the engine back to
// its value at process start.
#pragma once

namespace quintar {

// Calls the reset of every module, board first and front end last, and
// releases the transposition table. Afterwards the process is as it was
// before main: the next "new" (or a tool's set-up) builds everything again.
// Used by tests that run many sessions in one process, and by fuzzers.
void ResetAllState();

}  // namespace quintar
