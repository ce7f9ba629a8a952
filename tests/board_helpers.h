// Small helpers for tests of the board: square names, finding a generated
// move by its coordinates, and full recomputations of what the move maker
// keeps incrementally.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/coordinatemove.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/position.h"
#include "eval/evalparams.h"
#include "search/movelists.h"

namespace quintar {

inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

inline std::string Coordinates(const Move& m) {
  char text[kCoordinateMoveSize];
  FormatCoordinateMove(m, text);
  return text;
}

// The legal moves of the side to move in generation order, as coordinates.
inline std::vector<std::string> LegalMoves() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  std::vector<std::string> moves;
  for (int i = 0; i < count; ++i) moves.push_back(Coordinates(list[i]));
  if (count > 0) FreeMoveList(list);
  return moves;
}

// The moves of the side to move in generation order.
inline std::vector<Move> GeneratedMoves() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  std::vector<Move> moves(list, list + count);
  if (count > 0) FreeMoveList(list);
  return moves;
}

// A parameterised test's name from its case's `name`, every character
// that is no letter or digit written as '_'.
namespace test {
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}
}  // namespace test

// Whether the legal generator finds any move here (it runs its own
// analysis).
inline bool GeneratorHasMove() {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  if (count > 0) FreeMoveList(list);
  return count > 0;
}

// Makes each legal move of the side to move in generation order, calls
// visit() with the move made, and takes it back.
template <typename Visit>
void ForEachMadeMove(Visit&& visit) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  for (int i = 0; i < count; ++i) {
    MakeMove(list[i]);
    visit();
    UnmakeMove();
  }
  if (count > 0) FreeMoveList(list);
}

// The deepest ply of a suite line (";D1 n ;D2 n ...") whose count stays
// within `budget`, at most `deepest`.
inline int WalkDepth(const std::string& line, int deepest, long budget) {
  int depth = 1;
  std::istringstream counts(line.substr(line.find(';')));
  std::string field;
  long count = 0;
  while (counts >> field >> count) {
    const int d = std::stoi(field.substr(2));
    if (d <= deepest && count <= budget) depth = d;
  }
  return depth;
}

// The generated move with these coordinates (a promotion needs its letter).
inline Move FindMove(const std::string& coordinates) {
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  Move found{0, 0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    if (Coordinates(list[i]) == coordinates) found = list[i];
  }
  if (count > 0) FreeMoveList(list);
  EXPECT_NE(found.from, 0) << "no legal move " << coordinates;
  return found;
}

inline void XorKeyInto(HashKey* key, const HashKey& k) {
  key->low ^= k.low;
  key->high ^= k.high;
}

// The key of the current position from scratch. `setupBlackToMove` tells
// whether the set-up position had Black to move (its key then carries the
// moved key once).
inline HashKey RecomputeKey(bool setupBlackToMove) {
  HashKey key{0, 0};
  for (int s = 0; s < 153; ++s) {
    if (!IsRealSquare(s) || board[s] == kEmpty) continue;
    XorKeyInto(&key, GetHashTable(board[s], board[s] & 1)[s]);
  }
  const u8 rights = castlingHistory[ply];
  if (rights & kWhiteShortRight) XorKeyInto(&key, castlingHashTable[kWhite][0]);
  if (rights & kWhiteLongRight) XorKeyInto(&key, castlingHashTable[kWhite][1]);
  if (rights & kBlackShortRight) XorKeyInto(&key, castlingHashTable[kBlack][0]);
  if (rights & kBlackLongRight) XorKeyInto(&key, castlingHashTable[kBlack][1]);
  if (epSquareHistory[ply] != kNoEpSquare)
    XorKeyInto(&key, enPassantHashTable[FileOf(epSquareHistory[ply])]);
  if ((ply + (setupBlackToMove ? 1 : 0)) % 2 == 1) XorKeyInto(&key, movedHash);
  return key;
}

inline i16 RecomputedPst(Color c) {
  i16 sum = 0;
  for (int i = 0; i < pieceCount[c]; ++i) {
    sum = static_cast<i16>(sum + GetEvalTable(pieceList[c][i].piece, c)[pieceList[c][i].square]);
  }
  return sum;
}

// Lists, index, slot masks, king squares and material agree with the board.
inline bool PositionIsConsistent() {
  int onBoard[2] = {0, 0};
  i32 material[2] = {0, 0};
  for (int s = 0; s < 153; ++s) {
    if (!IsRealSquare(s) || board[s] == kEmpty) continue;
    const Color c = board[s] & 1;
    ++onBoard[c];
    material[c] += pieceValue[board[s]];
    const PieceEntry& e = pieceList[c][pieceIndex[s]];
    if (e.square != s || e.piece != board[s]) return false;
    if ((board[s] & kKing) && kingSquare[c] != s) return false;
  }
  for (Color c : {kBlack, kWhite}) {
    if (onBoard[c] != pieceCount[c] || material[c] != materialSum[c]) return false;
    u16 nonPawns = 0, sliders = 0;
    for (int i = 0; i < pieceCount[c]; ++i) {
      nonPawns |= NonPawnBit(pieceList[c][i].piece, i);
      sliders |= SliderBit(pieceList[c][i].piece, i);
    }
    if (nonPawns != nonPawnSlots[c] || sliders != sliderSlots[c]) return false;
  }
  return true;
}

}  // namespace quintar
