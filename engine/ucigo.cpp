#include "engine/ucigo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/protocolinput.h"

namespace quintar {

namespace {

// Takes the next word of *text into word; false when there is none.
bool NextWord(const char** text, char* word, std::size_t size) {
  *text = NextLineWord(*text, word, size);
  return word[0] != '\0';
}

// A whole decimal number, with a sign; false for anything else.
bool ReadNumber(const char* word, i64* value) {
  if (*word == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(word, &end, 10);
  if (*end != '\0') return false;
  *value = static_cast<i64>(number);
  return true;
}

// The field of a limit that takes a number, or null.
i64* NumberField(const char* name, GoLimits* limits) {
  struct Field {
    const char* name;
    i64* field;
  };
  const Field fields[] = {
      {"wtime", &limits->clockMs[kWhite]},
      {"btime", &limits->clockMs[kBlack]},
      {"winc", &limits->incrementMs[kWhite]},
      {"binc", &limits->incrementMs[kBlack]},
      {"movestogo", &limits->movesToGo},
      {"movetime", &limits->moveTimeMs},
      {"depth", &limits->depth},
      {"nodes", &limits->nodes},
      {"mate", &limits->mate},
  };
  for (const Field& f : fields) {
    if (std::strcmp(name, f.name) == 0) return f.field;
  }
  return nullptr;
}

// The fields that hold a time: a clock, an increment, the move time.
bool IsTime(const i64* field, const GoLimits& limits) {
  return field == &limits.clockMs[kWhite] || field == &limits.clockMs[kBlack] ||
         field == &limits.incrementMs[kWhite] || field == &limits.incrementMs[kBlack] ||
         field == &limits.moveTimeMs;
}

}  // namespace

int ParseGoLimits(const char* line, GoLimits* limits, char* unknown) {
  *limits = GoLimits{};
  unknown[0] = '\0';
  int unknownCount = 0;
  auto refuse = [&](const char* word) {
    if (unknownCount++ == 0) std::snprintf(unknown, kUnknownWordSize, "%s", word);
  };
  const char* p = line;
  char word[64];
  if (!NextWord(&p, word, sizeof word) || std::strcmp(word, "go") != 0) return 0;
  while (NextWord(&p, word, sizeof word)) {
    if (std::strcmp(word, "infinite") == 0) {
      limits->infinite = true;
    } else if (std::strcmp(word, "ponder") == 0) {
      limits->ponder = true;
    } else if (i64* field = NumberField(word, limits)) {
      // The number belongs to the limit only when it is one; otherwise the
      // word after it is read as a word of its own.
      const char* after = p;
      char number[64];
      i64 value = 0;
      if (NextWord(&after, number, sizeof number) && ReadNumber(number, &value)) {
        // A clock that has run below zero is an empty one, not one left
        // out (a match runner with a time margin sends it so).
        *field = value < 0 && IsTime(field, *limits) ? 0 : value;
        p = after;
      } else {
        refuse(word);
      }
    } else if (std::strcmp(word, "searchmoves") == 0) {
      // The moves to choose from are not kept to: every move is searched.
      refuse(word);
      const char* after = p;
      char move[64];
      while (NextWord(&after, move, sizeof move) && NumberField(move, limits) == nullptr &&
             std::strcmp(move, "infinite") != 0 && std::strcmp(move, "ponder") != 0) {
        p = after;
      }
    } else {
      refuse(word);
    }
  }
  return unknownCount;
}

}  // namespace quintar
