#include "engine/protocolinput.h"

#include <cctype>
#include <climits>

namespace quintar {

namespace {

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

}  // namespace quintar
