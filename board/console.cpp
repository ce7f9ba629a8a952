#include "board/console.h"

#include <cstdarg>
#include <cstdio>

namespace quintar {

namespace {

bool outputEnabled = true;

}  // namespace

int Print(const char* format, ...) {
  if (!outputEnabled) return 0;
  va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  return written;
}

void SetOutputEnabled(bool on) {
  std::fflush(stdout);
  outputEnabled = on;
}

bool OutputEnabled() { return outputEnabled; }

void ResetConsoleState() { SetOutputEnabled(true); }

}  // namespace quintar
