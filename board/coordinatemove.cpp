#include "board/coordinatemove.h"

namespace quintar {

namespace {

// The promotion letter of a promotion piece, or 0 for none.
char PromotionLetter(Piece promotion) {
  if (promotion & kQueen) return 'q';
  if (promotion & kRook) return 'r';
  if (promotion & kBishop) return 'b';
  if (promotion & kKnight) return 'n';
  return '\0';
}

}  // namespace

void FormatCoordinateMove(const Move& move, char* text) {
  text[0] = static_cast<char>('a' - 1 + FileOf(move.from));
  text[1] = static_cast<char>('0' + RankOf(move.from));
  text[2] = static_cast<char>('a' - 1 + FileOf(move.to));
  text[3] = static_cast<char>('0' + RankOf(move.to));
  text[4] = PromotionLetter(move.promotion);
  text[5] = '\0';
}

}  // namespace quintar
