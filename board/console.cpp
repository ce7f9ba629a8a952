#include "board/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quintar {

namespace {

bool outputEnabled = true;

// The remark prefix ("" for none) and the part of a remark line that waits
// for its newline (longer lines are cut at kRemarkLineSize - 1 characters).
constexpr int kPrefixSize = 32;
constexpr int kRemarkLineSize = 1024;
char remarkPrefix[kPrefixSize] = "";
char pendingRemark[kRemarkLineSize];
int pendingLength = 0;

bool IsBlank(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
  }
  return true;
}

// The waiting remark as one line behind the prefix, unless it is blank.
void FlushRemark() {
  if (pendingLength > 0 && !IsBlank(pendingRemark, pendingLength)) {
    std::printf("%s%.*s\n", remarkPrefix, pendingLength, pendingRemark);
  }
  pendingLength = 0;
}

// Adds text to the waiting remark, writing every line that its newline ends.
void AddRemarkText(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      FlushRemark();
    } else if (pendingLength < kRemarkLineSize - 1) {
      pendingRemark[pendingLength++] = text[i];
    }
  }
}

}  // namespace

int Print(const char* format, ...) {
  if (!outputEnabled) return 0;
  va_list args;
  va_start(args, format);
  int written = 0;
  if (remarkPrefix[0] == '\0') {
    written = std::vprintf(format, args);
  } else {
    char text[kRemarkLineSize * 4];
    written = std::vsnprintf(text, sizeof text, format, args);
    if (written > 0) {
      const int length = written < static_cast<int>(sizeof text) ? written : sizeof text - 1;
      AddRemarkText(text, length);
    }
  }
  va_end(args);
  return written;
}

int PrintProtocol(const char* format, ...) {
  if (!outputEnabled) return 0;
  FlushRemark();
  va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  return written;
}

void SetRemarkPrefix(const char* prefix) {
  FlushRemark();
  std::snprintf(remarkPrefix, sizeof remarkPrefix, "%s", prefix == nullptr ? "" : prefix);
}

void SetOutputEnabled(bool on) {
  std::fflush(stdout);
  outputEnabled = on;
}

bool OutputEnabled() { return outputEnabled; }

void ResetConsoleState() {
  SetOutputEnabled(true);
  pendingLength = 0;
  remarkPrefix[0] = '\0';
}

}  // namespace quintar
