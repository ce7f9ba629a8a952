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

// A blank or the end of the text: where a number of a time command ends.
bool EndsField(char c) { return c == '\0' || IsBlank(c); }

// The text after the command word.
const char* AfterCommandWord(const char* line) {
  const char* p = line;
  while (IsBlank(*p)) ++p;
  while (*p != '\0' && !IsBlank(*p)) ++p;
  return p;
}

// Whole units beyond this are read as this many: far more than any clock
// (a million years of seconds), and the product with a unit stays in range.
constexpr i64 kMaxWholeUnits = 1000000000000LL;
// Fraction digits beyond nine do not change a millisecond.
constexpr i64 kMaxFractionScale = 1000000000LL;

// Unsigned decimal "D", "D.F" or ".F" at *text in units of unitMs, rounded
// to the nearest millisecond; false when there is no digit.
bool ReadUnsignedDuration(const char** text, i64 unitMs, i64* milliseconds) {
  const char* p = *text;
  bool digits = false;
  i64 whole = 0;
  for (; IsDigit(*p); ++p) {
    digits = true;
    whole = whole * 10 + (*p - '0');
    if (whole > kMaxWholeUnits) whole = kMaxWholeUnits;
  }
  i64 fraction = 0, scale = 1;
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p) {
      digits = true;
      if (scale < kMaxFractionScale) {
        fraction = fraction * 10 + (*p - '0');
        scale *= 10;
      }
    }
  }
  if (!digits) return false;
  *milliseconds = whole * unitMs + (fraction * unitMs * 2 + scale) / (2 * scale);
  *text = p;
  return true;
}

}  // namespace

bool ReadDuration(const char** text, i64 unitMs, bool withSeconds, i64* milliseconds) {
  const char* p = *text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  i64 value = 0;
  if (!ReadUnsignedDuration(&p, unitMs, &value)) return false;
  if (withSeconds && *p == ':') {
    ++p;
    i64 seconds = 0;
    if (!ReadUnsignedDuration(&p, 1000, &seconds)) return false;
    value += seconds;
  }
  if (!EndsField(*p)) return false;
  *milliseconds = negative ? -value : value;
  *text = p;
  return true;
}

bool ParseMoveTime(const char* line, i64* milliseconds) {
  const char* p = AfterCommandWord(line);
  i64 value = 0;
  if (!ReadDuration(&p, 1000, false, &value)) return false;
  *milliseconds = value < 0 ? 0 : value;
  return true;
}

int ParseLevel(const char* line, LevelControl* level) {
  const char* p = AfterCommandWord(line);
  int moves = 0;
  if (!ReadNumber(&p, &moves) || !EndsField(*p)) return 0;
  level->moves = moves;
  i64 base = 0;
  if (!ReadDuration(&p, 60000, true, &base)) return 1;
  level->baseMs = base < 0 ? 0 : base;
  i64 increment = 0;
  if (!ReadDuration(&p, 1000, false, &increment)) return 2;
  level->incrementMs = increment < 0 ? 0 : increment;
  return 3;
}

int ReadCommandNumbers(const char* line, int* values, int count) {
  const char* p = AfterCommandWord(line);
  int read = 0;
  while (read < count && ReadNumber(&p, &values[read])) ++read;
  return read;
}

const char* NextLineWord(const char* text, char* word, std::size_t size) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (isBlank(*text)) ++text;
  std::size_t length = 0;
  while (*text != '\0' && !isBlank(*text)) {
    if (length + 1 < size) word[length++] = *text;
    ++text;
  }
  word[length] = '\0';
  return text;
}

int SaturateToInt(i64 value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace quintar
