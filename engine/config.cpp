#include "engine/config.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/console.h"
#include "engine/commandloop.h"
#include "engine/engineturn.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/settings.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

namespace quintar {

int lastUseResignValue = 0;

void ResetConfigState() { lastUseResignValue = 0; }

namespace {

constexpr int kMaxKeyLength = 119;
constexpr int kMaxValueLength = 3999;

// resign_score values (the threshold is ten times the value) between
// conceding at a tenth of a pawn and never conceding short of a mate.
constexpr int kMinResignScoreValue = 1;
constexpr int kMaxResignScoreValue = 1000;

// time_adjust values: the engine thinks for 1 / (100 - value) of its clock,
// so 100 and more would spend the whole clock or leave no time at all.
constexpr int kMinTimeAdjust = 1;
constexpr int kMaxTimeAdjust = 99;

// The most of a file that is read: a real quintar.ini has some thirty
// lines, and the file is read again at every new game.
constexpr long kMaxConfigBytes = 64 * 1024;

// The file being read: how far, on which line, and whether the reading
// has stopped at kMaxConfigBytes.
struct ConfigReader {
  std::FILE* file;
  long bytesRead;
  int line;
  bool stopped;
};

// The next character, or EOF at the end of the file and from
// kMaxConfigBytes on.
int NextChar(ConfigReader* reader) {
  if (reader->bytesRead >= kMaxConfigBytes) {
    if (!reader->stopped) reader->stopped = std::fgetc(reader->file) != EOF;
    return EOF;
  }
  const int c = std::fgetc(reader->file);
  if (c == EOF) return c;
  ++reader->bytesRead;
  if (c == '\n') ++reader->line;
  return c;
}

// kStar: the next word begins with '*', which starts the next entry; the
// '*' is left to be read again.
enum class WordRead { kRead, kTooLong, kEndOfFile, kStar };

// Reads one blank-delimited word of at most `limit` characters into `word`,
// skipping blanks, tabs and line ends before it (the behaviour of "%s").
// A longer word is read to its end and reported as too long, with only
// its first `limit` characters kept; nothing is written past word[limit].
WordRead ReadWord(ConfigReader* reader, char* word, int limit) {
  int c = NextChar(reader);
  while (c != EOF && std::isspace(c)) c = NextChar(reader);
  if (c == EOF) return WordRead::kEndOfFile;
  if (c == '*') {
    std::ungetc(c, reader->file);
    --reader->bytesRead;
    return WordRead::kStar;
  }
  int length = 0;
  bool tooLong = false;
  while (c != EOF && !std::isspace(c)) {
    if (length < limit) {
      word[length++] = static_cast<char>(c);
    } else {
      tooLong = true;
    }
    c = NextChar(reader);
  }
  word[length] = '\0';
  return tooLong ? WordRead::kTooLong : WordRead::kRead;
}

// Opens the file for reading only when it is a regular file: a FIFO or a
// device could block the engine or never end, a directory reads as
// nothing. A name that is missing gives *missing true.
std::FILE* OpenRegularFile(const char* name, bool* missing) {
  *missing = false;
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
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

void ApplyOnFlag(int v, int* flag, const char* message) {
  if (v != 0) {
    *flag = 1;
    Print("%s", message);
  }
}

// A value is taken only inside its range; otherwise the setting keeps
// `current` and a line naming the key says so. True when it is taken.
bool InRange(const char* key, int v, int lowest, int highest, int current) {
  if (v >= lowest && v <= highest) return true;
  Print("\n[quintar] %s %d refused (it must be %d to %d), keeping %d\n", key, v, lowest, highest,
        current);
  return false;
}

// A material value of one phase (endgame 0 or 1) inside the range of its
// piece type.
void ApplyMaterialValue(const char* key, int v, Piece type, int endgame, const char* format) {
  const int lowest = type == kPawn ? kMinPawnValue : type == kKing ? kMinKingValue : kMinPieceValue;
  const int highest = type == kPawn   ? kMaxPawnValue
                      : type == kKing ? kMaxKingValue
                                      : kMaxPieceValue;
  if (!InRange(key, v, lowest, highest, MaterialSetting(type, endgame))) return;
  SetMaterialSetting(type, endgame, v);
  if (v != 0) Print(format, v);
}

// A resign_score outside its range is brought to the nearer end, and the
// lines name the value kept.
void ApplyResignScore(int v) {
  int kept = v;
  if (kept < kMinResignScoreValue) kept = kMinResignScoreValue;
  if (kept > kMaxResignScoreValue) kept = kMaxResignScoreValue;
  if (kept != v) {
    Print("\n[quintar] resign_score %d out of range (it must be %d to %d), using %d\n", v,
          kMinResignScoreValue, kMaxResignScoreValue, kept);
  }
  resignScore = 10 * kept;
  Print("\n[quintar] resign score = -%d", kept);
  Print(kept == 900 ? " (default)\n" : "\n");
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
    if (v != 0 && lastUseResignValue != 0) ApplyResignScore(v);
  } else if (is("resign_count")) {
    resignCount = v;
    if (v != 0 && lastUseResignValue != 0) {
      Print("\n[quintar] resign count = %d", v);
      Print(v == kDefaultResignCount ? " (default)\n" : "\n");
    }
  } else if (is("time_adjust")) {
    if (v != 0 && InRange(key, v, kMinTimeAdjust, kMaxTimeAdjust, timeAdjust)) {
      SetTimeAdjust(v);
      Print("\n[quintar] time adjust  = %d", v);
      Print(v == kDefaultTimeAdjust ? " (default)\n" : "\n");
    }
  } else if (is("pawn_value")) {
    ApplyMaterialValue(key, v, kPawn, 0, "\n[quintar] pawn value   = %d\n");
  } else if (is("knight_value")) {
    ApplyMaterialValue(key, v, kKnight, 0, "\n[quintar] knight value = %d\n");
  } else if (is("bishop_value")) {
    ApplyMaterialValue(key, v, kBishop, 0, "\n[quintar] bishop value = %d\n");
  } else if (is("rook_value")) {
    ApplyMaterialValue(key, v, kRook, 0, "\n[quintar] rook value   = %d\n");
  } else if (is("queen_value")) {
    ApplyMaterialValue(key, v, kQueen, 0, "\n[quintar] queen value  = %d\n");
  } else if (is("king_value")) {
    ApplyMaterialValue(key, v, kKing, 0, "\n[quintar] king value   = %d\n");
  } else if (is("pawn_value_endgame")) {
    ApplyMaterialValue(key, v, kPawn, 1, "\n[quintar] end pawn val   = %d\n");
  } else if (is("knight_value_endgame")) {
    ApplyMaterialValue(key, v, kKnight, 1, "\n[quintar] end knight val = %d\n");
  } else if (is("bishop_value_endgame")) {
    ApplyMaterialValue(key, v, kBishop, 1, "\n[quintar] end bishop val = %d\n");
  } else if (is("rook_value_endgame")) {
    ApplyMaterialValue(key, v, kRook, 1, "\n[quintar] end rook val   = %d\n");
  } else if (is("queen_value_endgame")) {
    ApplyMaterialValue(key, v, kQueen, 1, "\n[quintar] end queen val  = %d\n");
  } else if (is("king_value_endgame")) {
    ApplyMaterialValue(key, v, kKing, 1, "\n[quintar] end king val   = %d\n");
  } else if (is("castling_incentive")) {
    if (InRange(key, v, kMinCastlingIncentive, kMaxCastlingIncentive, castlingIncentive)) {
      SetCastlingIncentive(v);
      if (v != 0) Print("\n[quintar] castle bonus = %d\n", v);
    }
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
    SetPlainMoves(v != 0);
    if (v != 0) Print("\n[quintar] using plain moves selected\n");
  }
}

// Reads the file character by character; every '*' starts an entry of the
// next two words, and a word that begins with '*' starts the next entry
// instead (so a '*' in a comment never takes the entry after it). An entry
// without its two words, or with a word beyond its limit, is refused with
// a line that says so, and the reading goes on after it. Reading stops at
// kMaxConfigBytes, with a line that says so. Settings the file does not
// name keep their values, except timeAdjust, which every reading starts
// again from 0. Only a regular file is read: anything else, or a file that
// cannot be opened, is reported and leaves every setting as it is.
void ReadConfigFile(const char* name) {
  SetTimeAdjust(0);
  bool missing = false;
  std::FILE* file = OpenRegularFile(name, &missing);
  if (file == nullptr && missing) {
    Print("\nNo %s file found - setting internal default values.\n\n", name);
    return;
  }
  if (file == nullptr) {
    Print(
        "\n%s could not be read (not a readable regular file) - setting internal "
        "default values.\n\n",
        name);
    return;
  }
  Print("\n%s found. Loading values....   \n\n", name);

  static char key[kMaxKeyLength + 1];
  static char value[kMaxValueLength + 1];
  ConfigReader reader{file, 0, 1, false};
  int c;
  while ((c = NextChar(&reader)) != EOF) {
    if (c != '*') continue;
    const int line = reader.line;
    const WordRead keyRead = ReadWord(&reader, key, kMaxKeyLength);
    const WordRead valueRead = keyRead == WordRead::kEndOfFile || keyRead == WordRead::kStar
                                   ? WordRead::kEndOfFile
                                   : ReadWord(&reader, value, kMaxValueLength);
    // An entry cut short where the reading stops is not taken.
    if (reader.stopped) break;
    // No word of the file is repeated here: a GUI may take a line with
    // words such as "draw" in it for an answer.
    if (keyRead == WordRead::kEndOfFile || keyRead == WordRead::kStar) {
      Print("\n[quintar] entry refused: no key after the '*' on line %d\n", line);
    } else if (valueRead == WordRead::kEndOfFile || valueRead == WordRead::kStar) {
      Print("\n[quintar] entry refused: no value after the key on line %d\n", line);
    } else if (keyRead == WordRead::kTooLong) {
      Print("\n[quintar] entry refused: key longer than %d characters\n", kMaxKeyLength);
    } else if (valueRead == WordRead::kTooLong) {
      Print("\n[quintar] %s refused: value longer than %d characters\n", key, kMaxValueLength);
    } else {
      ApplyConfigKey(key, value);
    }
    value[0] = '\0';
  }
  if (reader.stopped) {
    Print("\n[quintar] %s is longer than %ld bytes: the rest of it is not read\n", name,
          kMaxConfigBytes);
  }

  Print("\ndone. \n\n");
  std::fclose(file);
}

}  // namespace quintar
