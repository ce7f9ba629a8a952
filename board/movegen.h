// Legal move generation in the fixed order the searches rely on.
#pragma once

#include "board/types.h"

namespace quintar {

// Legal positions have at most 218 moves; hand-made positions with more
// stop at kMaxMoveCount moves. kMoveBufferSize bounds the root's table of
// paths (one per root move).
constexpr int kMoveBufferSize = 256;
constexpr int kMaxMoveCount = 255;
// Room a generator writes into before the count is capped: no piece has
// more than 27 moves (a queen; a pawn has at most 12, a king 10), and a
// side has at most 16 pieces, so no call writes past 16 * 27 records.
constexpr int kGeneratorCapacity = 16 * 27;

// Statistics of every generator call (reset by the root search).
extern u32 generatorCalls;
extern u32 movesGenerated;

// Zero statistics, as at process start (and at every root search).
void ResetGeneratorStatistics();

// Writes a move at `out` and returns the next free record. The generators
// write through a cursor and cap the count once at the end
// (FinishMoveList), which keeps the same first kMaxMoveCount moves as a
// check at every move would.
inline Move* AddMove(Move* out, u16 from, u16 to, u8 captured, u8 promotion, u8 kind) {
  *out = Move{from, to, captured, promotion, kind};
  return out + 1;
}

// Appends the four promotions (queen, knight, rook, bishop) of a pawn of
// colour `side`.
inline Move* AddPromotions(Move* out, Color side, u16 from, u16 to, u8 captured, u8 kind) {
  out[0] = Move{from, to, captured, static_cast<u8>(side | kQueen), kind};
  out[1] = Move{from, to, captured, static_cast<u8>(side | kKnight), kind};
  out[2] = Move{from, to, captured, static_cast<u8>(side | kRook), kind};
  out[3] = Move{from, to, captured, static_cast<u8>(side | kBishop), kind};
  return out + 4;
}

// Hands the `count` records written into the open list `buffer` to the
// caller as a counted MoveList (when count > 0; at most kMaxMoveCount of
// them), or gives the block back, and updates the statistics; returns the
// count handed out.
u8 FinishMoveList(Move* buffer, int count, Move** list);

// All legal moves of the side to move. Leaves *list untouched when none.
void GenerateMoves(Move** list, u8* count);

// The number of moves GenerateMoves would hand out (at most
// kMaxMoveCount), without writing them out of check: a perft count of the
// last ply needs no list. checksFromLastMove: the analysis of the position
// may find the checks from the last move (FindChecksAfterMove), which
// needs a legal position before that move and a legal move into this one.
// No statistics are kept.
int CountLegalMoves(bool checksFromLastMove);

// King steps and castling of the side to move, written at `out`; returns
// the next free record.
Move* GenerateKingMoves(Square king, Move* out);

// The en-passant legality tests shared by the generators and the
// evaluation: the rank through both pawns and the diagonal through the
// captured pawn.
bool EnPassantIsLegal(Square from, Square to);

}  // namespace quintar
