#include "engine/config.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/console.h"
#include "engine/commandloop.h"
#include "engine/enginemove.h"
#include "engine/engineturn.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

int lastUseResignValue = 0;

void ResetConfigState() {
  lastUseResignValue = 0;
}

namespace {

constexpr int kMaxKeyLength = 119;
constexpr int kMaxValueLength = 3999;

// Pawn values outside this range would leave the piece-square scaling
// without a usable divisor.
constexpr int kMinPawnValue = 1;
constexpr int kMaxPawnValue = 1000;

// Reads one blank-delimited word of at most `limit` characters into `word`,
// skipping blanks, tabs and line ends before it (the behaviour of "%s").
// False at end of file before a word, or when the word is longer than the
// limit; nothing is written past word[limit].
bool ReadWord(std::FILE* file, char* word, int limit) {
  int c = std::fgetc(file);
  while (c != EOF && std::isspace(c)) c = std::fgetc(file);
  if (c == EOF) return false;
  int length = 0;
  while (c != EOF && !std::isspace(c)) {
    if (length == limit) return false;
    word[length++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  word[length] = '\0';
  return true;
}

// The value of a word as atoi reads it: leading blanks, an optional sign,
// decimal digits up to the first other character; 0 when there is no
// number. Values beyond the int range stop at its ends.
int ValueOf(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    value = value * 10 + (*text++ - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// A multiplication that stays inside the int range.
int ClampedTimes(int a, int b) {
  const long long product = static_cast<long long>(a) * b;
  if (product > INT_MAX) return INT_MAX;
  if (product < INT_MIN) return INT_MIN;
  return static_cast<int>(product);
}

void ApplyOnFlag(int v, int* flag, const char* message) {
  if (v != 0) {
    *flag = 1;
    Print("%s", message);
  }
}

// A material value of one phase (0 middlegame, 1 endgame).
void ApplyValue(int v, Piece type, int endgame, const char* format) {
  SetMaterialSetting(type, endgame, v);
  if (v != 0) Print(format, v);
}

// A pawn value is taken only inside 1..1000; otherwise the setting stays
// and a line naming the key says so.
void ApplyPawnValue(const char* key, int v, int endgame, const char* format) {
  if (v < kMinPawnValue || v > kMaxPawnValue) {
    Print("\n[quintar] %s %d refused (it must be %d to %d), keeping %d\n", key, v,
                kMinPawnValue, kMaxPawnValue, MaterialSetting(kPawn, endgame));
    return;
  }
  ApplyValue(v, kPawn, endgame, format);
}

void ApplyPolicyFlag(int v, u8 keepMethod, const char* method) {
  SetPolicyFlag(keepMethod, v);
  if (v != 0) Print("\n[quintar] hashtable keep method = %s\n", method);
}

void ApplyHashSize(int v) {
  if (v == 0) return;
  Print("\n[quintar] using hashsize %dmb selected\n", v);
  for (const HashSize& size : kHashSizes) {
    if (size.megabytes == v) {
      SetRequestedTtBits(size.bits);
      memoryCommandEnabled = 0;
      return;
    }
  }
  Print("[quintar] hash size selected not supported\n");
  Print("[quintar] using default 32mb hash size\n");
}

}  // namespace

// Applies one entry: the key is matched exactly against the 28 names; an
// unknown key is ignored without a message.
void ApplyConfigKey(const char* key, const char* value) {
  const int v = ValueOf(value);
  auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };

  if (is("use_bookthinker")) {
    ApplyOnFlag(v, &bookthinkerMode, "\n[quintar] using bookthinker selected\n");
  } else if (is("use_resign")) {
    lastUseResignValue = v;
    ApplyOnFlag(v, &resignEnabled, "\n[quintar] using resign selected\n");
  } else if (is("resign_score")) {
    if (v != 0 && lastUseResignValue != 0) {
      resignScore = ClampedTimes(10, v);
      Print("\n[quintar] resign score = -%d", v);
      Print(v == 900 ? " (default)\n" : "\n");
    }
  } else if (is("resign_count")) {
    resignCount = v;
    if (v != 0 && lastUseResignValue != 0) {
      Print("\n[quintar] resign count = %d", v);
      Print(v == 3 ? " (default)\n" : "\n");
    }
  } else if (is("time_adjust")) {
    if (v != 0) {
      SetTimeAdjust(v);
      Print("\n[quintar] time adjust  = %d", v);
      Print(v == 70 ? " (default)\n" : "\n");
    }
  } else if (is("pawn_value")) {
    ApplyPawnValue(key, v, 0, "\n[quintar] pawn value   = %d\n");
  } else if (is("knight_value")) {
    ApplyValue(v, kKnight, 0, "\n[quintar] knight value = %d\n");
  } else if (is("bishop_value")) {
    ApplyValue(v, kBishop, 0, "\n[quintar] bishop value = %d\n");
  } else if (is("rook_value")) {
    ApplyValue(v, kRook, 0, "\n[quintar] rook value   = %d\n");
  } else if (is("queen_value")) {
    ApplyValue(v, kQueen, 0, "\n[quintar] queen value  = %d\n");
  } else if (is("king_value")) {
    ApplyValue(v, kKing, 0, "\n[quintar] king value   = %d\n");
  } else if (is("pawn_value_endgame")) {
    ApplyPawnValue(key, v, 1, "\n[quintar] end pawn val   = %d\n");
  } else if (is("knight_value_endgame")) {
    ApplyValue(v, kKnight, 1, "\n[quintar] end knight val = %d\n");
  } else if (is("bishop_value_endgame")) {
    ApplyValue(v, kBishop, 1, "\n[quintar] end bishop val = %d\n");
  } else if (is("rook_value_endgame")) {
    ApplyValue(v, kRook, 1, "\n[quintar] end rook val   = %d\n");
  } else if (is("queen_value_endgame")) {
    ApplyValue(v, kQueen, 1, "\n[quintar] end queen val  = %d\n");
  } else if (is("king_value_endgame")) {
    ApplyValue(v, kKing, 1, "\n[quintar] end king val   = %d\n");
  } else if (is("castling_incentive")) {
    SetCastlingIncentive(v);
    if (v != 0) Print("\n[quintar] castle bonus = %d\n", v);
  } else if (is("use_draw_offer")) {
    ApplyOnFlag(v, &drawOfferEnabled, "\n[quintar] using offer-drw selected\n");
  } else if (is("use_insuf_draw")) {
    if (v != 0) {
      SetInsufficientDrawRule(1);
      Print("\n[quintar] using insuf-drw selected\n");
    }
  } else if (is("use_hashsize")) {
    ApplyHashSize(v);
  } else if (is("Use_New")) {
    ApplyPolicyFlag(v, kKeepNew, "new");
  } else if (is("Use_Big1")) {
    ApplyPolicyFlag(v, kKeepBig1, "big1");
  } else if (is("Use_BigAll")) {
    ApplyPolicyFlag(v, kKeepBigAll, "bigall");
  } else if (is("Use_Deep")) {
    ApplyPolicyFlag(v, kKeepDeep, "deep");
  } else if (is("Use_Old")) {
    ApplyPolicyFlag(v, kKeepOld, "old");
  } else if (is("show_hash_stats")) {
    SetShowHashStats(v);
    if (v != 0) Print("\n[quintar] show hash stats       = yes\n");
  } else if (is("plain_moves")) {
    // Taken at every reading, so 0 switches it off again at the next game.
    plainMoves = v != 0;
    if (v != 0) Print("\n[quintar] using plain moves selected\n");
  }
}

// Reads the file character by character; every '*' starts an entry of the
// next two words. A word beyond its limit, or a '*' without two words
// after it, ends the reading; entries applied before it stay applied.
// Settings the file does not name keep their values, except timeAdjust,
// which every reading starts again from 0.
void ReadConfigFile(const char* name) {
  SetTimeAdjust(0);
  std::FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    Print("\nNo %s file found - setting internal default values.\n\n", name);
    return;
  }
  Print("\n%s found. Loading values....   \n\n", name);

  static char key[kMaxKeyLength + 1];
  static char value[kMaxValueLength + 1];
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c != '*') continue;
    if (!ReadWord(file, key, kMaxKeyLength) || !ReadWord(file, value, kMaxValueLength)) break;
    ApplyConfigKey(key, value);
    value[0] = '\0';
  }

  Print("\ndone. \n\n");
  std::fclose(file);
}

}  // namespace quintar
