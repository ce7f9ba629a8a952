#include "engine/moveinput.h"

#include <cstdio>
#include <cstring>

#include "board/console.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/gamemanagement.h"
#include "search/movelists.h"

namespace quintar {

int newGameFlag = 0;

void ResetMoveInputState() { newGameFlag = 0; }

namespace {

bool IsPromotionLetter(char c) { return c != '\0' && std::strchr("qQrRnNbB", c) != nullptr; }

char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The coordinate form "e2-e4" of the first four characters, with a
// promotion letter in the fifth place kept in lower case.
void WriteCoordinateForm(const char* original, char* word) {
  const std::size_t length = std::strlen(original);
  if (length <= 1) return;
  std::size_t out = 0;
  word[out++] = original[0];
  word[out++] = original[1];
  word[out++] = '-';
  if (length >= 3) word[out++] = original[2];
  if (length >= 4) word[out++] = original[3];
  if (length >= 5 && IsPromotionLetter(original[4])) word[out++] = LowerCase(original[4]);
  word[out] = '\0';
}

// The rewrite of an input word into the engine's move-text form.
void RewriteWord(char* word) {
  // Opponent's move outside force mode, already with a separator.
  if (forceMode == 0 && std::strchr(word, '-') != nullptr) return;

  char original[kLineSize];
  std::snprintf(original, sizeof original, "%s", word);
  if (sideToMove != engineColor) {
    WriteCoordinateForm(original, word);
    return;
  }
  // The engine's own colour to move (force mode): castling by the side to
  // move's king squares while the right is there, else the coordinate form.
  const u8 rights = castlingHistory[ply];
  const u8 shortRight = sideToMove == kWhite ? kWhiteShortRight : kBlackShortRight;
  const u8 longRight = sideToMove == kWhite ? kWhiteLongRight : kBlackLongRight;
  const bool white = sideToMove == kWhite;
  const bool kingSide = std::strcmp(original, white ? "e1g1" : "e8g8") == 0;
  const bool queenSide = std::strcmp(original, white ? "e1c1" : "e8c8") == 0;
  if (kingSide && (rights & shortRight)) {
    std::strcpy(word, "0-0");
  } else if (queenSide && (rights & longRight)) {
    std::strcpy(word, "0-0-0");
  } else {
    WriteCoordinateForm(original, word);
  }
}

// A castling word must match the whole castling text: "0-0" is also the
// beginning of "0-0-0".
bool IsCastlingWord(const char* word) {
  return std::strcmp(word, "0-0") == 0 || std::strcmp(word, "0-0-0") == 0;
}

bool OnlyBlanks(const char* text) {
  while (*text == ' ') ++text;
  return *text == '\0';
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// A move in coordinate notation as GUIs send it: "e2e4", "e7e8q", also
// with a dash ("e2-e4"). Such a word that fits no legal move is answered
// the protocol's way, so that the GUI sees the engine refuse it.
bool IsCoordinateMove(const char* word) {
  if (!IsFile(word[0]) || !IsRank(word[1])) return false;
  const char* to = word[2] == '-' ? word + 3 : word + 2;
  if (!IsFile(to[0]) || !IsRank(to[1])) return false;
  return to[2] == '\0' || (IsPromotionLetter(to[2]) && to[3] == '\0');
}

// xboard's idiom for setting up a position with Black to move is "a2a3" in
// force mode before "edit". Where that is no move the engine can make
// (Black is to move already, or the board holds no playable position), it
// can only be the idiom: Black is given the move, and nothing is answered.
bool TakeBlackToMoveIdiom(const char* word) {
  if (!forceMode || std::strcmp(word, "a2a3") != 0) return false;
  PassTheMoveTo(kBlack);
  return true;
}

}  // namespace

// Makes the first legal move, in generation order, whose text (leading
// blanks skipped) begins with the rewritten word; otherwise changes nothing
// and answers "Illegal move: X" for a word in coordinate notation, the
// ambiguous-move error for any other (xboard's "a2a3" idiom aside). A move
// that would not fit on the game's stacks is refused. `word` must have room
// for eight characters.
void ParseInputMove(char* word) {
  if (word[0] == '\0') {
    if (newGameFlag) {
      newGameFlag = 0;
    } else {
      Print("Error: (move required)\n");
    }
    return;
  }
  if (ply >= kMaxGamePly) {
    Print("Error (game too long): %s\n", word);
    return;
  }
  // A set-up position without one king each, or with the side that has
  // moved in check, takes no moves: one could capture a king.
  if (!PositionIsPlayable()) {
    if (TakeBlackToMoveIdiom(word)) return;
    Print("Error (position not playable): %s\n", word);
    return;
  }
  const bool coordinateMove = IsCoordinateMove(word);
  char original[kLineSize];
  std::snprintf(original, sizeof original, "%s", word);
  RewriteWord(word);

  const std::size_t length = std::strlen(word);
  const bool wholeText = IsCastlingWord(word);
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  bool made = false;
  for (int i = 0; i < count && !made; ++i) {
    char text[8];
    FormatMoveText(list[i], text);
    const char* start = text;
    while (*start == ' ') ++start;
    if (std::strncmp(start, word, length) == 0 && (!wholeText || OnlyBlanks(start + length))) {
      MakeMove(list[i]);
      moveCount += 1;
      made = true;
    }
  }
  if (count != 0) FreeMoveList(list);
  if (made || TakeBlackToMoveIdiom(original)) return;
  if (coordinateMove) {
    Print("Illegal move: %s\n", original);
  } else {
    Print("Error (ambiguous move): %s\n", word);
  }
}

}  // namespace quintar
