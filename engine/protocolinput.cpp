#include "engine/protocolinput.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace quintar {

namespace {

// The filler of a prepared line buffer: a read never leaves a newline
// followed by a newline behind its terminator.
constexpr char kFiller = '\n';

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number at *text as "%d" reads it, saturated; false (and *text
// unchanged) when there is none.
bool ReadNumber(const char** text, int* value) {
  const char* p = *text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!IsDigit(*p)) return false;
  // One beyond INT_MAX is the magnitude of INT_MIN; no magnitude is kept
  // above it, so the product below never overflows.
  constexpr i64 kLimit = static_cast<i64>(INT_MAX) + 1;
  i64 magnitude = 0;
  for (; IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  *value = SaturateToInt(negative ? -magnitude : magnitude);
  *text = p;
  return true;
}

}  // namespace

int ReadCommandNumbers(const char* line, int* values, int count) {
  const char* p = line;
  while (IsBlank(*p)) ++p;
  while (*p != '\0' && !IsBlank(*p)) ++p;
  int read = 0;
  while (read < count && ReadNumber(&p, &values[read])) ++read;
  return read;
}

int SaturateToInt(i64 value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void PrepareLineBuffer(char* buffer, std::size_t size) { std::memset(buffer, kFiller, size); }

// The read wrote its data and one terminator over the filler. The first
// newline in the buffer is either the data's own newline, which the
// terminator follows, or the first filler byte behind the terminator; so
// the data ends there or one byte before it, and a full buffer without a
// newline ends at its last byte.
bool LineHoldsNul(const char* buffer, std::size_t size) {
  const void* found = std::memchr(buffer, '\n', size);
  std::size_t length = size - 1;
  if (found != nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - buffer);
    if (at + 1 < size && buffer[at + 1] == '\0') {
      length = at + 1;
    } else {
      length = at == 0 ? 0 : at - 1;
    }
  }
  return std::memchr(buffer, '\0', length) != nullptr;
}

}  // namespace quintar
