#include "engine/uciposition.h"

#include <cctype>
#include <cstring>
#include <string>

#include "board/console.h"
#include "board/coordinatemove.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/gamemanagement.h"
#include "engine/startup.h"
#include "search/movelists.h"

namespace quintar {

namespace {

// The game on the board: how it began ("startpos", or the FEN's fields
// with one blank between them; "" before any game) and the moves played
// since, in coordinates.
std::string gameStart;
char playedMoves[kMaxGamePly][kCoordinateMoveSize];
int playedCount = 0;

// Room for a word of the line: a FEN's placement field is the longest.
constexpr int kWordSize = 128;

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

// The next word (at most size - 1 characters kept) and where it ends.
const char* NextWord(const char* p, char* word, std::size_t size) {
  p = SkipBlanks(p);
  std::size_t length = 0;
  while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
    if (length + 1 < size) word[length++] = *p;
    ++p;
  }
  word[length] = '\0';
  return p;
}

// Makes the legal move whose coordinates are `word` (promotion letter in
// either case); false, with nothing changed, when there is none or the
// game's stacks are full.
bool PlayCoordinateMove(const char* word) {
  if (ply >= kMaxGamePly || !PositionIsPlayable()) return false;
  char wanted[kCoordinateMoveSize + 1];
  std::size_t length = std::strlen(word);
  if (length < 4 || length > 5) return false;
  for (std::size_t i = 0; i <= length; ++i) {
    wanted[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  }
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  bool made = false;
  for (int i = 0; i < count && !made; ++i) {
    char text[kCoordinateMoveSize];
    FormatCoordinateMove(list[i], text);
    if (std::strcmp(text, wanted) == 0) {
      MakeMove(list[i]);
      made = true;
    }
  }
  if (count != 0) FreeMoveList(list);
  return made;
}

// Sets up how the game began: the start position, or the FEN. False, with
// the reason in *problem and nothing changed, when the FEN is refused.
bool SetUpGameStart(const std::string& start, std::string* problem) {
  if (start == "startpos") {
    SetUpStartPosition();
  } else if (!SetUpFenPosition(start.c_str(), problem)) {
    return false;
  }
  gameStart = start;
  playedCount = 0;
  return true;
}

// The word in lower case, as the moves are kept.
void LowerCase(char* word) {
  for (char* c = word; *c != '\0'; ++c) {
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
}

}  // namespace

void StartUciGame() {
  InitializeEngine();
  SetEngineColor(kBlack);
  SetForceMode(1);
  gameStart = "startpos";
  playedCount = 0;
}

void StartUciGameIfNone() {
  if (gameStart.empty()) StartUciGame();
}

void CommandPosition(const char* line) {
  const char* p = std::strstr(line, "position");
  p = p == nullptr ? line : p + std::strlen("position");
  char word[kWordSize];
  p = NextWord(p, word, sizeof word);
  std::string start;
  if (std::strcmp(word, "startpos") == 0) {
    start = "startpos";
    p = NextWord(p, word, sizeof word);
  } else if (std::strcmp(word, "fen") == 0) {
    // The FEN is every word up to "moves".
    for (;;) {
      p = NextWord(p, word, sizeof word);
      if (word[0] == '\0' || std::strcmp(word, "moves") == 0) break;
      if (!start.empty()) start += ' ';
      start += word;
    }
    if (start.empty()) {
      Print("position fen without a FEN: the position stays as it was\n");
      return;
    }
  } else {
    Print("position needs startpos or fen: the position stays as it was\n");
    return;
  }
  if (word[0] != '\0' && std::strcmp(word, "moves") != 0) {
    Print("position: '%s' where 'moves' belongs: the position stays as it was\n", word);
    return;
  }
  StartUciGameIfNone();

  // How many of the moves given are those on the board already.
  const char* moves = p;
  int common = 0;
  if (start == gameStart) {
    const char* q = moves;
    while (common < playedCount) {
      q = NextWord(q, word, sizeof word);
      LowerCase(word);
      if (std::strcmp(word, playedMoves[common]) != 0) break;
      ++common;
    }
    // Moves of the board's game beyond those given are taken back.
    while (playedCount > common) {
      UnmakeMove();
      --playedCount;
    }
  } else {
    std::string problem;
    if (!SetUpGameStart(start, &problem)) {
      Print("position fen %s refused (%s): the position stays as it was\n", start.c_str(),
            problem.c_str());
      return;
    }
  }
  // The moves after those.
  const char* q = moves;
  for (int i = 0;; ++i) {
    q = NextWord(q, word, sizeof word);
    if (word[0] == '\0') break;
    if (i < common) continue;
    LowerCase(word);
    if (!PlayCoordinateMove(word)) {
      Print("position: move %d (%s) cannot be played; the position is the one before it\n", i + 1,
            word);
      return;
    }
    std::memcpy(playedMoves[playedCount], word, std::strlen(word) + 1);
    ++playedCount;
  }
}

void ResetUciPositionState() {
  gameStart.clear();
  playedCount = 0;
}

}  // namespace quintar
