#include "tools/fen.h"

#include <cctype>
#include <initializer_list>
#include <sstream>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/startup.h"
#include "eval/evalparams.h"
#include "search/movelists.h"

namespace quintar {

namespace {

Piece PieceFromLetter(char c) {
  Piece color = std::isupper(static_cast<unsigned char>(c)) ? kWhiteBit : 0;
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'p': return color | kPawn;
    case 'n': return color | kKnight;
    case 'b': return color | kBishop;
    case 'r': return color | kRook;
    case 'q': return color | kQueen;
    case 'k': return color | kKing;
    default: return kEmpty;
  }
}

char LetterFromPiece(Piece p) {
  char c = '?';
  if (p & kPawn) c = 'p';
  else if (p & kKnight) c = 'n';
  else if (p & kBishop) c = 'b';
  else if (p & kRook) c = 'r';
  else if (p & kQueen) c = 'q';
  else if (p & kKing) c = 'k';
  return (p & kWhiteBit) ? static_cast<char>(std::toupper(c)) : c;
}

// Records why a FEN is refused; always false, for `return Refuse(...)`.
bool Refuse(std::string* problem, const std::string& why) {
  if (problem != nullptr) *problem = why;
  return false;
}

const char* ColorName(Color c) { return c == kWhite ? "White" : "Black"; }

std::string SquareName(Square s) {
  return std::string(1, static_cast<char>('a' - 1 + FileOf(s))) +
         static_cast<char>('0' + RankOf(s));
}

int CountPieces(Piece piece) {
  int n = 0;
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) n += board[MakeSquare(file, rank)] == piece;
  }
  return n;
}

// The castling right's king and rook on their home squares.
struct RightHome {
  u8 right;
  char letter;
  Piece king;
  Square kingSquare;
  Piece rook;
  Square rookSquare;
};

// The first reason a game cannot reach the position set up, or "".
std::string Unreachable() {
  for (Color c : {kWhite, kBlack}) {
    const int kings = CountPieces(static_cast<Piece>(kKing | c));
    if (kings != 1) {
      return std::string(ColorName(c)) + " has " + std::to_string(kings) + " kings, not one";
    }
  }
  for (int file = 1; file <= 8; ++file) {
    for (int rank : {1, 8}) {
      const Square s = MakeSquare(file, rank);
      if (board[s] & kPawn) {
        return "a pawn stands on " + SquareName(s) + ", on the first or last rank";
      }
    }
  }
  const RightHome homes[] = {
      {kWhiteShortRight, 'K', kKing | kWhiteBit, kE1, kRook | kWhiteBit, kH1},
      {kWhiteLongRight, 'Q', kKing | kWhiteBit, kE1, kRook | kWhiteBit, kA1},
      {kBlackShortRight, 'k', kKing, kE8, kRook, kH8},
      {kBlackLongRight, 'q', kKing, kE8, kRook, kA8},
  };
  for (const RightHome& home : homes) {
    if ((castlingHistory[0] & home.right) &&
        (board[home.kingSquare] != home.king || board[home.rookSquare] != home.rook)) {
      return std::string("castling right ") + home.letter + " without the king on " +
             SquareName(home.kingSquare) + " and the rook on " + SquareName(home.rookSquare);
    }
  }
  const Square ep = epSquareHistory[0];
  if (ep != kNoEpSquare) {
    // The pawn that has just moved stands one rank beyond the square, and
    // the square and the one it came from are empty.
    const Color mover = !sideToMove;
    const int step = PawnForward(mover);
    const int epRank = mover == kWhite ? 3 : 6;
    if (RankOf(ep) != epRank) {
      return "en-passant square " + SquareName(ep) + " is not on the " +
             (epRank == 3 ? "third" : "sixth") + " rank with " + ColorName(sideToMove) + " to move";
    }
    if (board[ep + step] != static_cast<Piece>(kPawn | mover) || board[ep] != kEmpty ||
        board[ep - step] != kEmpty) {
      return "en-passant square " + SquareName(ep) + " without a " + ColorName(mover) +
             " pawn that has just moved two squares past it";
    }
  }
  if (IsSquareAttacked(kingSquare[!sideToMove], sideToMove)) {
    return std::string(ColorName(!sideToMove)) + " is not to move but in check";
  }
  return "";
}

}  // namespace

void PrepareEmptyBoard() {
  ResetBoardForSetUp();
  BuildCodeTables();
}

bool SetupFromFen(const std::string& fen, std::string* problem) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-", ep = "-";
  if (!(in >> placement >> side)) return Refuse(problem, "no piece placement and side to move");
  in >> castling >> ep;
  PrepareEmptyBoard();

  int rank = 8, file = 1;
  int counts[2] = {0, 0};
  for (char c : placement) {
    if (c == '/') {
      if (file != 9) return Refuse(problem, "a rank without eight squares");
      --rank;
      file = 1;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 9) return Refuse(problem, "a rank with more than eight squares");
    } else {
      Piece p = PieceFromLetter(c);
      if (p == kEmpty) return Refuse(problem, std::string("no piece letter: ") + c);
      if (file > 8 || rank < 1) return Refuse(problem, "a piece beyond the board");
      if (++counts[p & 1] > 16) return Refuse(problem, "more than 16 pieces of one colour");
      PlacePiece(p, MakeSquare(file, rank));
      ScalePieceSquareSources();
      ++file;
    }
  }
  if (rank != 1 || file != 9) return Refuse(problem, "not eight ranks of eight squares");
  if (side != "w" && side != "b") return Refuse(problem, "side to move not w or b: " + side);

  u8 rights = 0;
  if (castling != "-") {
    for (char c : castling) {
      switch (c) {
        case 'K': rights |= kWhiteShortRight; break;
        case 'Q': rights |= kWhiteLongRight; break;
        case 'k': rights |= kBlackShortRight; break;
        case 'q': rights |= kBlackLongRight; break;
        default: return Refuse(problem, "castling rights not of KQkq: " + castling);
      }
    }
  }
  for (u8 right : {kWhiteShortRight, kWhiteLongRight, kBlackShortRight, kBlackLongRight}) {
    if (rights & right) AddCastlingRight(right);
  }

  if (ep != "-") {
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6'))
      return Refuse(problem, "en-passant square not on the third or sixth rank: " + ep);
    Square s = MakeSquare(ep[0] - 'a' + 1, ep[1] - '0');
    SetEnPassantSquare(s);
  }
  SetUpSideToMove(side == "w" ? kWhite : kBlack);
  return true;
}

bool SetupGameFen(const std::string& fen, std::string* problem) {
  if (!SetupFromFen(fen, problem)) return false;
  const std::string why = Unreachable();
  if (why.empty()) return true;
  return Refuse(problem, why);
}

std::string PositionToFen() {
  std::ostringstream out;
  for (int rank = 8; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= 8; ++file) {
      Piece p = board[MakeSquare(file, rank)];
      if (p == kEmpty) {
        ++empty;
        continue;
      }
      if (empty) out << empty;
      empty = 0;
      out << LetterFromPiece(p);
    }
    if (empty) out << empty;
    if (rank > 1) out << '/';
  }
  out << (sideToMove == kWhite ? " w " : " b ");
  u8 rights = castlingHistory[ply];
  if (rights == 0) out << '-';
  if (rights & kWhiteShortRight) out << 'K';
  if (rights & kWhiteLongRight) out << 'Q';
  if (rights & kBlackShortRight) out << 'k';
  if (rights & kBlackLongRight) out << 'q';
  Square ep = epSquareHistory[ply];
  if (ep == kNoEpSquare) {
    out << " -";
  } else {
    out << ' ' << static_cast<char>('a' - 1 + FileOf(ep)) << RankOf(ep);
  }
  return out.str();
}

}  // namespace quintar
