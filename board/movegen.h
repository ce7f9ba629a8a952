// Legal move generation in the fixed order the searches rely on.
#pragma once

#include "board/types.h"

namespace quintar {

// Working buffer of one generator call. Legal positions have at most 218
// moves; hand-made positions with more stop at kMaxMoveCount moves.
constexpr int kMoveBufferSize = 256;
constexpr int kMaxMoveCount = 255;

// Statistics of every generator call (reset by the root search).
extern u32 generatorCalls;
extern u32 movesGenerated;

// Zero statistics, as at process start (and at every root search).
void ResetGeneratorStatistics();

// Appends a move to a generator buffer, never past kMaxMoveCount.
inline void AddMove(Move* buffer, u8* count, u16 from, u16 to, u8 captured, u8 promotion,
                    u8 kind) {
  if (*count < kMaxMoveCount) {
    buffer[*count] = Move{from, to, captured, promotion, kind};
    ++*count;
  }
}

// Appends the four promotions (queen, knight, rook, bishop) of a pawn of
// colour `side`.
void AddPromotions(Move* buffer, u8* count, Color side, u16 from, u16 to, u8 captured,
                   u8 kind);

// Copies the buffer into an exact-size counted MoveList (when count > 0) and
// updates the statistics.
void FinishMoveList(const Move* buffer, u8 count, Move** list);

// All legal moves of the side to move. Leaves *list untouched when none.
void GenerateMoves(Move** list, u8* count);

void GeneratePawnMoves(Square from, Move* buffer, u8* count);
void GenerateKingMoves(Square king, Move* buffer, u8* count);
// The capture part of a pawn's moves (shared with the quiescence moves).
void GeneratePawnCaptureMoves(Square from, Move* buffer, u8* count);

// The en-passant legality tests shared by the generators and the
// evaluation: the rank through both pawns and the diagonal through the
// captured pawn.
bool EnPassantIsLegal(Square from, Square to);

}  // namespace quintar
