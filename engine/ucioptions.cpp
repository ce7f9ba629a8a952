#include "engine/ucioptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/console.h"
#include "board/material.h"
#include "board/types.h"
#include "engine/config.h"
#include "engine/memorylimit.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

namespace {

enum class Kind { kSpin, kCheck, kCombo, kButton };

enum class Setting {
  kHash,
  kClearHash,
  kReplacement,
  kTwoLevelTable,
  kMaterial,
  kCastlingBonus,
  kTimeAdjust,
  kShowStatistics,
};

struct Option {
  const char* name;
  Kind kind;
  Setting setting;
  int low, high;     // a spin's range
  Piece piece;       // kMaterial: the piece type
  int endgame;       // kMaterial: 1 for the endgame value
  int defaultValue;  // from quintar.ini (LoadUciOptionDefaults)
  bool set;          // a "setoption" has given it a value
  int value;
};

// The replacement policies in the combo's order, with their names.
struct Policy {
  const char* name;
  u8 keepMethod;
};
constexpr Policy kPolicies[] = {{"New", kKeepNew},
                                {"Old", kKeepOld},
                                {"Deep", kKeepDeep},
                                {"Big1", kKeepBig1},
                                {"BigAll", kKeepBigAll}};
constexpr int kPolicyCount = sizeof kPolicies / sizeof kPolicies[0];

// The "memory" limit, in megabytes, that gives the table the engine makes
// without one: its 10 MB beside the engine's own few.
constexpr int kDefaultHashMb = 16;
constexpr int kMaxHashMb = 32768;

Option options[] = {
    {"Hash", Kind::kSpin, Setting::kHash, 1, kMaxHashMb, kEmpty, 0, kDefaultHashMb, false, 0},
    {"Clear Hash", Kind::kButton, Setting::kClearHash, 0, 0, kEmpty, 0, 0, false, 0},
    {"Replacement", Kind::kCombo, Setting::kReplacement, 0, kPolicyCount - 1, kEmpty, 0, 0, false,
     0},
    {"Two-Level Table", Kind::kCheck, Setting::kTwoLevelTable, 0, 1, kEmpty, 0, 1, false, 0},
    {"Pawn Value", Kind::kSpin, Setting::kMaterial, kMinPawnValue, kMaxPawnValue, kPawn, 0, 0,
     false, 0},
    {"Knight Value", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kKnight, 0, 0,
     false, 0},
    {"Bishop Value", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kBishop, 0, 0,
     false, 0},
    {"Rook Value", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kRook, 0, 0,
     false, 0},
    {"Queen Value", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kQueen, 0, 0,
     false, 0},
    {"King Value", Kind::kSpin, Setting::kMaterial, kMinKingValue, kMaxKingValue, kKing, 0, 0,
     false, 0},
    {"Pawn Value Endgame", Kind::kSpin, Setting::kMaterial, kMinPawnValue, kMaxPawnValue, kPawn, 1,
     0, false, 0},
    {"Knight Value Endgame", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue,
     kKnight, 1, 0, false, 0},
    {"Bishop Value Endgame", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue,
     kBishop, 1, 0, false, 0},
    {"Rook Value Endgame", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kRook,
     1, 0, false, 0},
    {"Queen Value Endgame", Kind::kSpin, Setting::kMaterial, kMinPieceValue, kMaxPieceValue, kQueen,
     1, 0, false, 0},
    {"King Value Endgame", Kind::kSpin, Setting::kMaterial, kMinKingValue, kMaxKingValue, kKing, 1,
     0, false, 0},
    {"Castling Bonus", Kind::kSpin, Setting::kCastlingBonus, kMinCastlingIncentive,
     kMaxCastlingIncentive, kEmpty, 0, 0, false, 0},
    {"Time Adjust", Kind::kSpin, Setting::kTimeAdjust, 0, 99, kEmpty, 0, 0, false, 0},
    {"Show Statistics", Kind::kCheck, Setting::kShowStatistics, 0, 1, kEmpty, 0, 0, false, 0},
};

// The policy the table's flags choose, as InitTranspositionTable takes
// them: the first set in the order New, Big1, BigAll, Deep, Old.
u8 ChosenPolicy() {
  if (useNewFlag) return kKeepNew;
  if (useBig1Flag) return kKeepBig1;
  if (useBigAllFlag) return kKeepBigAll;
  if (useDeepFlag) return kKeepDeep;
  if (useOldFlag) return kKeepOld;
  return Keepmethod;
}

int PolicyIndex(u8 keepMethod) {
  for (int i = 0; i < kPolicyCount; ++i) {
    if (kPolicies[i].keepMethod == keepMethod) return i;
  }
  return 0;
}

// The engine's value of a setting now (after the configuration file).
int CurrentValue(const Option& option) {
  switch (option.setting) {
    case Setting::kHash: return kDefaultHashMb;
    case Setting::kClearHash: return 0;
    case Setting::kReplacement: return PolicyIndex(ChosenPolicy());
    case Setting::kTwoLevelTable: return 1;
    case Setting::kMaterial: return MaterialSetting(option.piece, option.endgame);
    case Setting::kCastlingBonus: return castlingIncentive;
    case Setting::kTimeAdjust: return timeAdjust;
    case Setting::kShowStatistics: return showHashStats;
  }
  return 0;
}

// The first `length` characters of a and b are the same in any case.
bool SamePrefix(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] == '\0' || b[i] == '\0') return false;
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The two texts are the same in any case.
bool SameName(const char* a, const char* b) {
  const std::size_t length = std::strlen(a);
  return std::strlen(b) == length && SamePrefix(a, b, length);
}

// A new table of the size asked for, with the layout set, when a game has
// one already (otherwise the game's set-up makes it).
void RemakeTable() {
  if (transpositionTable == nullptr) return;
  const bool on = OutputEnabled();
  SetOutputEnabled(false);
  InitTranspositionTable();
  ApplyUciTableLayout();
  SetOutputEnabled(on);
}

// Gives the engine the option's value.
void Apply(const Option& option) {
  switch (option.setting) {
    case Setting::kHash:
      SetRequestedTtBits(TtBitsForMemory(static_cast<i64>(option.value) * kMegabyte,
                                         EngineResidentBytes() + kSearchReserveBytes));
      break;
    case Setting::kClearHash: break;
    case Setting::kReplacement:
      for (const Policy& policy : kPolicies) {
        SetPolicyFlag(policy.keepMethod, policy.keepMethod == kPolicies[option.value].keepMethod);
      }
      break;
    case Setting::kTwoLevelTable: SetTwoLevelTable(static_cast<u8>(option.value)); break;
    case Setting::kMaterial: SetMaterialSetting(option.piece, option.endgame, option.value); break;
    case Setting::kCastlingBonus: SetCastlingIncentive(option.value); break;
    case Setting::kTimeAdjust: SetTimeAdjust(option.value); break;
    case Setting::kShowStatistics: SetShowHashStats(option.value); break;
  }
}

// The value text of a setoption line as the option's number: a spin's
// decimal number inside its range, a check's true or false, a combo's
// policy name. False when it does not fit.
bool ReadOptionValue(const Option& option, const char* text, int* value) {
  switch (option.kind) {
    case Kind::kSpin: {
      char* end = nullptr;
      const long long number = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || number < option.low || number > option.high) return false;
      *value = static_cast<int>(number);
      return true;
    }
    case Kind::kCheck:
      if (SameName(text, "true")) *value = 1;
      else if (SameName(text, "false")) *value = 0;
      else return false;
      return true;
    case Kind::kCombo:
      for (int i = 0; i < kPolicyCount; ++i) {
        if (SameName(text, kPolicies[i].name)) {
          *value = i;
          return true;
        }
      }
      return false;
    case Kind::kButton: return true;
  }
  return false;
}

// The option whose name (in any case) the words after "name" begin with,
// followed by their end or by the word "value" and the value, which goes
// to `valueText`; null when there is none. A name may hold the word
// "value" itself ("Pawn Value", which a client may send as "pawn value
// value 90"), so the names are matched, the longest first, rather than
// the words cut at the first "value".
Option* OptionNamedFirst(const char* words, char* valueText, std::size_t size) {
  Option* found = nullptr;
  std::size_t foundLength = 0;
  const char* value = "";
  for (Option& option : options) {
    const std::size_t length = std::strlen(option.name);
    if (length <= foundLength || !SamePrefix(words, option.name, length)) continue;
    const char* after = words + length;
    if (*after == '\0') {
      value = after;
    } else if (*after == ' ' && SamePrefix(after + 1, "value", 5) &&
               (after[6] == '\0' || after[6] == ' ')) {
      value = after[6] == '\0' ? after + 6 : after + 7;
    } else {
      continue;
    }
    found = &option;
    foundLength = length;
  }
  std::snprintf(valueText, size, "%s", value);
  return found;
}

// Copies the words of `from` up to the word `stop` (or the end) into `to`,
// one blank between them; returns where `stop` begins, or the end.
const char* CopyWordsUntil(const char* from, const char* stop, char* to, std::size_t size) {
  std::size_t length = 0;
  to[0] = '\0';
  const char* p = from;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') return p;
    const char* wordEnd = p;
    while (*wordEnd != '\0' && *wordEnd != ' ' && *wordEnd != '\t' && *wordEnd != '\r' &&
           *wordEnd != '\n') {
      ++wordEnd;
    }
    const std::size_t wordLength = static_cast<std::size_t>(wordEnd - p);
    if (stop != nullptr && wordLength == std::strlen(stop) &&
        std::strncmp(p, stop, wordLength) == 0) {
      return p;
    }
    if (length > 0 && length + 1 < size) to[length++] = ' ';
    for (std::size_t i = 0; i < wordLength && length + 1 < size; ++i) to[length++] = p[i];
    to[length] = '\0';
    p = wordEnd;
  }
}

}  // namespace

void LoadUciOptionDefaults() {
  const bool on = OutputEnabled();
  SetOutputEnabled(false);
  ReadConfigFile("quintar.ini");
  SetOutputEnabled(on);
  for (Option& option : options) option.defaultValue = CurrentValue(option);
}

// A value set is shown as the default when the client asks again.
void PrintUciOptions() {
  for (const Option& option : options) {
    const int shown = option.set ? option.value : option.defaultValue;
    switch (option.kind) {
      case Kind::kSpin:
        PrintProtocol("option name %s type spin default %d min %d max %d\n", option.name, shown,
                      option.low, option.high);
        break;
      case Kind::kCheck:
        PrintProtocol("option name %s type check default %s\n", option.name,
                      shown ? "true" : "false");
        break;
      case Kind::kCombo:
        PrintProtocol("option name %s type combo default %s", option.name, kPolicies[shown].name);
        for (const Policy& policy : kPolicies) PrintProtocol(" var %s", policy.name);
        PrintProtocol("\n");
        break;
      case Kind::kButton: PrintProtocol("option name %s type button\n", option.name); break;
    }
  }
}

void CommandSetOption(const char* line) {
  const char* p = std::strstr(line, "setoption");
  p = p == nullptr ? line : p + std::strlen("setoption");
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strncmp(p, "name", 4) != 0 || (p[4] != ' ' && p[4] != '\t')) {
    Print("setoption without a name: ignored\n");
    return;
  }
  char name[256];
  char valueText[256];
  char words[512];
  CopyWordsUntil(p + 4, nullptr, words, sizeof words);
  Option* option = OptionNamedFirst(words, valueText, sizeof valueText);
  if (option == nullptr) {
    CopyWordsUntil(p + 4, "value", name, sizeof name);
    Print("no option named %s: ignored\n", name);
    return;
  }
  if (option->setting == Setting::kClearHash) {
    RemakeTable();
    Print("table cleared\n");
    return;
  }
  int value = 0;
  if (!ReadOptionValue(*option, valueText, &value)) {
    Print("option %s: value '%s' does not fit, keeping it as it was\n", option->name, valueText);
    return;
  }
  if (option->setting == Setting::kHash && !memoryCommandEnabled) {
    Print("option Hash: the table size comes from the command line or quintar.ini\n");
    return;
  }
  option->set = true;
  option->value = value;
  Apply(*option);
  if (option->setting == Setting::kHash || option->setting == Setting::kReplacement) {
    RemakeTable();
  }
}

void ApplyUciSettings() {
  for (const Option& option : options) {
    if (!option.set) continue;
    // The table's layout is set once the table is made.
    if (option.setting == Setting::kTwoLevelTable) continue;
    if (option.setting == Setting::kHash && !memoryCommandEnabled) continue;
    Apply(option);
  }
}

void ApplyUciTableLayout() {
  for (const Option& option : options) {
    if (option.set && option.setting == Setting::kTwoLevelTable) Apply(option);
  }
}

void ResetUciOptionsState() {
  for (Option& option : options) {
    option.set = false;
    option.value = 0;
  }
}

}  // namespace quintar
