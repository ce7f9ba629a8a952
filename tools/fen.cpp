#include "tools/fen.h"

#include <cctype>
#include <sstream>

#include "board/geometry.h"
#include "engine/startup.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/validate.h"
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

void XorKey(HashKey* key, const HashKey& k) {
  key->low ^= k.low;
  key->high ^= k.high;
}

}  // namespace

void PrepareEmptyBoard() {
  ResetBoardForSetUp();
  BuildCodeTables();
}

bool SetupFromFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-", ep = "-";
  if (!(in >> placement >> side)) return false;
  in >> castling >> ep;
  PrepareEmptyBoard();

  int rank = 8, file = 1;
  int counts[2] = {0, 0};
  for (char c : placement) {
    if (c == '/') {
      if (file != 9) return false;
      --rank;
      file = 1;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 9) return false;
    } else {
      Piece p = PieceFromLetter(c);
      if (p == kEmpty || file > 8 || rank < 1) return false;
      if (++counts[p & 1] > 16) return false;
      PlacePiece(p, MakeSquare(file, rank));
      ScalePieceSquareSources();
      ++file;
    }
  }
  if (rank != 1 || file != 9) return false;
  if (side != "w" && side != "b") return false;

  u8 rights = 0;
  if (castling != "-") {
    for (char c : castling) {
      switch (c) {
        case 'K': rights |= kWhiteShortRight; break;
        case 'Q': rights |= kWhiteLongRight; break;
        case 'k': rights |= kBlackShortRight; break;
        case 'q': rights |= kBlackLongRight; break;
        default: return false;
      }
    }
  }
  castlingHistory[0] = rights;
  if (rights & kWhiteShortRight) XorKey(&hashHistory[0], castlingHashTable[kWhite][0]);
  if (rights & kWhiteLongRight) XorKey(&hashHistory[0], castlingHashTable[kWhite][1]);
  if (rights & kBlackShortRight) XorKey(&hashHistory[0], castlingHashTable[kBlack][0]);
  if (rights & kBlackLongRight) XorKey(&hashHistory[0], castlingHashTable[kBlack][1]);

  if (ep != "-") {
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6'))
      return false;
    Square s = MakeSquare(ep[0] - 'a' + 1, ep[1] - '0');
    epSquareHistory[0] = s;
    XorKey(&hashHistory[0], enPassantHashTable[FileOf(s)]);
  }
  sideToMove = side == "w" ? kWhite : kBlack;
  // A set-up position's key describes White to move; Black to move carries
  // movedHash as if one move had been made.
  if (sideToMove == kBlack) XorKey(&hashHistory[0], movedHash);
  QASSERT_POSITION_ADOPTED();
  return true;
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
