#include "engine/gamemanagement.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/console.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/transposition.h"

namespace quintar {

namespace {

constexpr int kMaxPiecesPerSide = 16;
// 16 * rank code + file code - kSquareCodeOffset gives the square of a
// file letter 'a'..'h' and rank digit '1'..'8' (a1 = 33).
constexpr int kSquareCodeOffset = 848;

bool IsEditPieceLetter(char c) { return c != '\0' && std::strchr("BKNPQR", c) != nullptr; }

Piece PieceTypeOfLetter(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'b': return kBishop;
    case 'k': return kKing;
    case 'n': return kKnight;
    case 'p': return kPawn;
    case 'q': return kQueen;
    case 'r': return kRook;
    default: return kEmpty;
  }
}

// One castling right granted with its key, when the king and the rook
// stand on their home squares.
void GrantRight(Square king, Piece kingCode, Square rook, Piece rookCode, u8 right) {
  if (board[king] != kingCode || board[rook] != rookCode) return;
  AddCastlingRight(right);
}

int CountKings(Color c) {
  int kings = 0;
  for (int slot = 0; slot < pieceCount[c]; ++slot) {
    if (pieceList[c][slot].piece & kKing) ++kings;
  }
  return kings;
}

}  // namespace

// Sets up an empty board with everything a game needs except the start
// position, then places the pieces of the edit lines until a '.' line or
// the end of input; kings and rooks on their home squares get their
// castling rights. The side to move stays as it was: a GUI sets up a
// position with Black to move by a first move (a2a3) before "edit".
void EditPosition() {
  const Color toMove = sideToMove;
  SetPositionEdited(1);
  InitTranspositionTable();
  ResetBoardForSetUp();
  // Move texts need the code tables even when no game was started before.
  BuildCodeTables();

  Color color = kWhite;
  char line[kLineSize];
  while (ReadInputLine(line)) {
    if (line[0] == '.') break;
    if (line[0] == 'c') {
      color = !color;
      continue;
    }
    if (IsEditPieceLetter(line[0]) && line[1] >= 'a' && line[1] <= 'h' && line[2] >= '1' &&
        line[2] <= '8') {
      const char text[5] = {color == kWhite ? 'W' : 'B', line[0], line[1], line[2], '\0'};
      PlacePieceText(text);
    }
  }
  GrantHomeCastlingRights();
  if (toMove == kBlack) {
    // The key of a set-up position with Black to move carries movedHash.
    SetUpSideToMove(kBlack);
  }
}

// The position of a FEN, read by the one FEN reader with all its fields
// (clocks included) on a board set up as edit mode sets it up; the side to
// move, force mode and the engine's colour are the FEN's and the commands'
// as they were. A FEN that cannot be read or that no game can reach changes
// nothing.
bool SetUpFenPosition(const char* fen, std::string* problem) {
  FenPosition position;
  problem->clear();
  if (ReadFen(fen, &position, problem)) *problem = UnreachableReason(position);
  else if (problem->empty()) *problem = "not a FEN";
  if (!problem->empty()) return false;
  ResetBoardForSetUp();
  BuildCodeTables();
  PlaceFenPosition(position);
  ScalePieceSquareSources(position.count);
  return true;
}

// A refused FEN gets a GUI's "tellusererror" line, and the reason as a
// comment.
bool SetBoardFromFen(const char* fen) {
  std::string problem;
  if (!SetUpFenPosition(fen, &problem)) {
    // The FEN goes with the answer: PyChess ends an analysis with an empty
    // board's setboard and shows every "tellusererror" to the user except
    // one that names that FEN.
    std::string text = fen;
    const size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string::npos ? "" : text.substr(first);
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    if (text.empty()) Print("tellusererror Illegal position\n");
    else Print("tellusererror Illegal position: %s\n", text.c_str());
    Print("# setboard refused: %s\n", problem.c_str());
    return false;
  }
  return true;
}

// Places the piece a text names ("WPa2", "bke8", or "Wa2" for a pawn), or
// writes the one error line that says why it cannot.
void PlacePieceText(const char* text) {
  Color color;
  switch (std::tolower(static_cast<unsigned char>(text[0]))) {
    case 'w': color = kWhite; break;
    case 'b': color = kBlack; break;
    default: Print("ERROR: Unknown color in piece '%s'\n", text); return;
  }
  const std::size_t length = std::strlen(text);
  Piece type = kPawn;
  const char* squareText = text + 1;
  if (length != 3) {
    type = PieceTypeOfLetter(text[1]);
    if (type == kEmpty) {
      Print("ERROR: unknown piece in piece '%s'\n", text);
      return;
    }
    squareText = text + 2;
  }
  // Both square characters must be present before they are read.
  int square = -1;
  if (length >= 3) {
    square = 16 * squareText[1] + std::tolower(static_cast<unsigned char>(squareText[0])) -
             kSquareCodeOffset;
  }
  if (!IsRealSquare(square) || board[square] != kEmpty) {
    Print("ERROR: wrong square in piece '%s'\n", text);
    return;
  }
  if (pieceCount[color] >= kMaxPiecesPerSide) {
    Print("ERROR: no room for a 17th piece in piece '%s'\n", text);
    return;
  }
  PlacePiece(static_cast<Piece>(type | color), static_cast<Square>(square));
  ScalePieceSquareSources();
}

void GrantHomeCastlingRights() {
  const Piece whiteKing = kKing | kWhiteBit, whiteRook = kRook | kWhiteBit;
  GrantRight(kE1, whiteKing, kH1, whiteRook, kWhiteShortRight);
  GrantRight(kE1, whiteKing, kA1, whiteRook, kWhiteLongRight);
  GrantRight(kE8, kKing, kH8, kRook, kBlackShortRight);
  GrantRight(kE8, kKing, kA8, kRook, kBlackLongRight);
}

// Exactly one king per side, and the side that has just moved not left in
// check.
bool PositionIsPlayable() {
  if (CountKings(kWhite) != 1 || CountKings(kBlack) != 1) return false;
  return !IsSquareAttacked(kingSquare[!sideToMove], sideToMove);
}

// Takes back the number of half-moves the word gives (one for an empty
// word, at most the whole game), writing one line per move taken back.
void UndoMoves(const char* word) {
  if (ply == 0) {
    Print("ERROR: no moves to take back\n");
    return;
  }
  int n = 1;
  if (word[0] != '\0') {
    char* end = nullptr;
    const long value = std::strtol(word, &end, 10);
    if (end == word) {
      Print("Error (not a number): %s\n", word);
      return;
    }
    n = static_cast<i16>(value);
  }
  if (n > ply) n = ply;
  for (int i = 0; i < n; ++i) {
    const int p = ply;
    // A game that began with White to move has White to move at even plies.
    const bool whiteStarted = (sideToMove == kWhite) == (p % 2 == 0);
    const int number = whiteStarted ? (p - 1) / 2 + 1 : p / 2 + 1;
    const bool blacksMove = whiteStarted ? p % 2 == 0 : p % 2 == 1;
    Print("Undoing move %d.", number);
    if (blacksMove) Print("..");
    Print("%s\n", MoveTextAt(p - 1));
    UnmakeMove();
  }
}

}  // namespace quintar
