#include "board/makemove.h"

#include <cstring>
#include <initializer_list>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/material.h"
#include "board/position.h"
#include "board/validate.h"

namespace quintar {

char pieceLetter[256];
char captureChar = '-';
SavedBeforeMove savedBeforeMove[kStackSize];

namespace {

inline void XorKey(HashKey* k, const HashKey& h) {
  k->low ^= h.low;
  k->high ^= h.high;
}

inline void AddPst(Color c, int delta) { pstSum[c] = static_cast<i16>(pstSum[c] + delta); }

// The working piece-square table and the key table of a piece, looked up
// by its lowest type bit (the order GetEvalTable and GetHashTable test the
// bits in); a code without a type bit goes to them for their error line.
constexpr Piece kTypeBits = kPawn | kKnight | kBishop | kRook | kQueen | kKing;

// The same two tables by piece code (board/makemove.h): one look-up
// instead of a bit scan and a second table of tables at every piece a move
// touches.
constexpr CodeTables MakeCodeTables() {
  CodeTables t{};
  for (int code = 0; code < 256; ++code) {
    const Color c = code & kWhiteBit;
    if (code & kPawn) {
      t.pst[code] = pawnEvalTable[c];
      t.keys[code] = pawnHashTable[c];
    } else if (code & kKnight) {
      t.pst[code] = knightEvalTable[c];
      t.keys[code] = knightHashTable[c];
    } else if (code & kBishop) {
      t.pst[code] = bishopEvalTable[c];
      t.keys[code] = bishopHashTable[c];
    } else if (code & kRook) {
      t.pst[code] = rookEvalTable[c];
      t.keys[code] = rookHashTable[c];
    } else if (code & kQueen) {
      t.pst[code] = queenEvalTable[c];
      t.keys[code] = queenHashTable[c];
    } else if (code & kKing) {
      t.pst[code] = kingEvalTable[c];
      t.keys[code] = kingHashTable[c];
    }
  }
  return t;
}

}  // namespace

constexpr CodeTables kCodeTables = MakeCodeTables();

namespace {

inline const i16* EvalTableOf(Piece piece, Color c) {
  if ((piece & kTypeBits) == 0) return GetEvalTable(piece, c);
  return kCodeTables.pst[(piece & ~kWhiteBit) | c];
}

inline const HashKey* KeysOf(Piece piece, Color c) {
  if ((piece & kTypeBits) == 0) return GetHashTable(piece, c);
  return kCodeTables.keys[(piece & ~kWhiteBit) | c];
}

// Removes the piece on `square` from colour c's list: the last entry takes
// its slot.
[[gnu::always_inline]] inline void RemoveFromList(Color c, Square square) {
  const u8 last = --pieceCount[c];
  const u8 slot = pieceIndex[square];
  const PieceEntry moved = pieceList[c][last];
  pieceList[c][slot] = moved;
  pieceIndex[moved.square] = slot;
  // The slot bits follow the entry that moved: the slot gets the bits of
  // the piece now in it, then the last slot's bits go. When the last slot
  // itself was removed, the second step clears what the first set, so one
  // sequence without a test serves both cases.
  const u16 slotBit = static_cast<u16>(1u << slot);
  const u16 keepLast = static_cast<u16>(~(1u << last));
  nonPawnSlots[c] =
      static_cast<u16>(((nonPawnSlots[c] & ~slotBit) | NonPawnBit(moved.piece, slot)) & keepLast);
  sliderSlots[c] =
      static_cast<u16>(((sliderSlots[c] & ~slotBit) | SliderBit(moved.piece, slot)) & keepLast);
}

// Appends a restored piece at the end of colour c's list.
inline void AppendToList(Color c, Square square, Piece piece) {
  const u8 slot = pieceCount[c]++;
  pieceIndex[square] = slot;
  pieceList[c][slot] = PieceEntry{square, piece};
  nonPawnSlots[c] |= NonPawnBit(piece, slot);
  sliderSlots[c] |= SliderBit(piece, slot);
}

// A pawn's slot changes kind when it promotes and back when that is undone.
inline void SetSlotPiece(Color c, int slot, Piece piece) {
  pieceList[c][slot].piece = piece;
  const u16 bit = static_cast<u16>(1u << slot);
  nonPawnSlots[c] = static_cast<u16>((nonPawnSlots[c] & ~bit) | NonPawnBit(piece, slot));
  sliderSlots[c] = static_cast<u16>((sliderSlots[c] & ~bit) | SliderBit(piece, slot));
}

// The castling rights that a move from or to each square leaves in place:
// all but the one of a rook corner.
struct RightsTable {
  u8 kept[kSquareSlots];
};

constexpr RightsTable BuildRightsKept() {
  RightsTable table{};
  for (u8& kept : table.kept)
    kept = kWhiteShortRight | kWhiteLongRight | kBlackShortRight | kBlackLongRight;
  table.kept[kH1] &= static_cast<u8>(~kWhiteShortRight);
  table.kept[kA1] &= static_cast<u8>(~kWhiteLongRight);
  table.kept[kH8] &= static_cast<u8>(~kBlackShortRight);
  table.kept[kA8] &= static_cast<u8>(~kBlackLongRight);
  return table;
}

constexpr RightsTable kRights = BuildRightsKept();

constexpr RightsTouch MakeRightsTouch() {
  RightsTouch t{};
  t.bySquare[kH1] = kWhiteShortRight;
  t.bySquare[kA1] = kWhiteLongRight;
  t.bySquare[kH8] = kBlackShortRight;
  t.bySquare[kA8] = kBlackLongRight;
  for (int code = 0; code < 256; ++code) {
    if (code & kKing)
      t.byPiece[code] = (code & kWhiteBit) ? (kWhiteShortRight | kWhiteLongRight)
                                           : (kBlackShortRight | kBlackLongRight);
  }
  return t;
}

// XORs the keys of the lost rights into *k.
inline void XorLostRights(u8 lost, HashKey* k) {
  if (lost & kWhiteShortRight) XorKey(k, castlingHashTable[kWhite][0]);
  if (lost & kWhiteLongRight) XorKey(k, castlingHashTable[kWhite][1]);
  if (lost & kBlackShortRight) XorKey(k, castlingHashTable[kBlack][0]);
  if (lost & kBlackLongRight) XorKey(k, castlingHashTable[kBlack][1]);
}

}  // namespace

constexpr RightsTouch kRightsTouch = MakeRightsTouch();

namespace {

// The castling rights after a move of `piece` (side m) from `from` to `to`
// with `rights` held before it; each lost right's key goes into *k. The
// rights a square keeps are one look-up (instead of eight comparisons at
// every move while a right is held), and a king move loses both of its
// side's.
inline u8 RightsAfterMove(u8 rights, Piece piece, Color m, Square from, Square to, HashKey* k) {
  if (!rights) return rights;
  u8 kept = static_cast<u8>(kRights.kept[from] & kRights.kept[to]);
  if (piece & kKing)
    kept &=
        m == kWhite ? ~(kWhiteShortRight | kWhiteLongRight) : ~(kBlackShortRight | kBlackLongRight);
  const u8 lost = static_cast<u8>(rights & ~kept);
  if (!lost) return rights;
  XorLostRights(lost, k);
  return static_cast<u8>(rights & kept);
}

// Moves the castling rook between its corner and its castled square.
inline void ShiftRook(Square from, Square to) {
  board[to] = board[from];
  board[from] = kEmpty;
  pieceIndex[to] = pieceIndex[from];
  pieceIndex[from] = 0;
  pieceList[board[to] & kWhiteBit][pieceIndex[to]].square = to;
}

inline char PromotionLetter(Piece promotion) {
  if (promotion & kQueen) return 'q';
  if (promotion & kKnight) return 'n';
  if (promotion & kRook) return 'r';
  return 'b';
}

inline void CopyText(char* text, const char* fixed) {
  for (int i = 0; i < 8; ++i) text[i] = fixed[i];
}

// The text of a move made by side m with the engine playing `engine`, in
// force mode or not, the mover's letter already chosen: castling by the
// engine as "  0-0  " / " 0-0-0 ", by the opponent as the king's squares;
// otherwise letter, from, separator, to and promotion letter.
void WriteText(const Move& move, Color m, u8 engine, bool force, char letter, char* text) {
  const char separator = (engine == m && !force) ? 'x' : '-';
  if (move.kind & kindCastleShort) {
    if (engine == m) CopyText(text, "  0-0  ");
    else CopyText(text, engine == 0 ? " e1-g1 " : " e8-g8 ");
    return;
  }
  if (move.kind & kindCastleLong) {
    if (engine == m) CopyText(text, " 0-0-0 ");
    else CopyText(text, engine == 1 ? " e8-c8 " : " e1-c1 ");
    return;
  }
  text[0] = letter;
  text[1] = static_cast<char>('a' - 1 + FileOf(move.from));
  text[2] = static_cast<char>('0' + RankOf(move.from));
  text[3] = move.captured ? separator : '-';
  text[4] = static_cast<char>('a' - 1 + FileOf(move.to));
  text[5] = static_cast<char>('0' + RankOf(move.to));
  text[6] = move.promotion ? PromotionLetter(move.promotion) : ' ';
  text[7] = '\0';
}

inline char MoverLetter(Piece piece) { return (piece & kPawn) ? ' ' : pieceLetter[piece | 1]; }

// What the text of the move recorded at a ply depends on, kept when the
// move is made; the text itself is written the first time it is read.
// The settings are kept as they stand (force mode as its value, the mover
// as its code) and read into the text's terms only then, which keeps the
// record's cost at every make to a few stores. The letters may be looked
// up late: they are filled only together with an empty position (start-up,
// new game, edit mode), so no record made before a change can be read
// after it.
struct TextContext {
  Color side;
  u8 engine;
  Piece mover;
  bool pending;
  int force;
};
TextContext textContext[kStackSize];

}  // namespace

void ResetMoveTextState() {
  std::memset(pieceLetter, 0, sizeof pieceLetter);
  captureChar = '-';
  std::memset(textContext, 0, sizeof textContext);
}

void FillPieceLetters() {
  for (char& c : pieceLetter) c = '#';
  for (Piece type : {kPawn, kKnight, kBishop, kRook, kQueen, kKing}) {
    pieceLetter[type] = ' ';
    pieceLetter[type | kWhiteBit] = ' ';
  }
}

// The text of a move of the side to move, before it is made, as the
// engine's settings stand now.
void FormatMoveText(const Move& move, char* text) {
  const Color m = sideToMove;
  captureChar = (engineColor == m) ? 'x' : '-';
  if (forceMode) captureChar = '-';
  WriteText(move, m, engineColor, forceMode != 0, MoverLetter(board[move.from]), text);
}

MoveTextContext CurrentTextContext(const Move& move) {
  return MoveTextContext{sideToMove, engineColor, forceMode != 0, board[move.from]};
}

void WriteMoveText(const Move& move, const MoveTextContext& context, char* text) {
  WriteText(move, context.side, context.engine, context.force, MoverLetter(context.mover), text);
}

const char* MoveTextAt(int p) {
  TextContext& context = textContext[p];
  if (context.pending) {
    WriteText(moveHistory[p], context.side, context.engine, context.force != 0,
              MoverLetter(context.mover), moveTextHistory[p]);
    context.pending = false;
  }
  return moveTextHistory[p];
}

namespace {

// Every step of a move, for the moves MakeMove leaves out of its short way:
// castling, en passant, promotion, and a moving piece without a type bit
// (the look-ups write its error lines).
[[gnu::noinline]] HashKey MakeAnyMove(const Move& move) {
  const u16 p = ply;
  const u16 n = static_cast<u16>(p + 1);
  const Color m = sideToMove;
  const Color o = !m;
  const Square from = move.from;
  const Square to = move.to;
  const Piece piece = board[from];

  // Record and text, reused when the same move is made again at this ply;
  // the text is written when it is first read.
  if (!(p < recordLength && SameMove(moveHistory[p], move))) {
    textContext[p] = TextContext{m, engineColor, piece, true, forceMode};
    moveHistory[p] = move;
    recordLength = n;
  }
  ply = n;
  savedBeforeMove[p] = SavedBeforeMove{{pstSum[0], pstSum[1]}, lastToSquare};
  lastToSquare = to;
  HashKey k = hashHistory[p];
  lastIrreversibleHistory[n] = ((piece & kPawn) || move.captured) ? n : lastIrreversibleHistory[p];

  // Moving piece: score and key.
  const i16* table = EvalTableOf(piece, m);
  AddPst(m, table[to] - table[from]);
  const HashKey* keys = KeysOf(piece, m);
  XorKey(&k, keys[from]);
  XorKey(&k, keys[to]);

  // Rights lost by a move from or to a rook corner, and by a king move.
  if (piece & kKing) kingSquare[m] = to;
  castlingHistory[n] = RightsAfterMove(castlingHistory[p], piece, m, from, to, &k);

  // Captures.
  if (move.kind & kindEnPassant) {
    const Square s = pawnPushTargets[o][to][0];
    materialSum[o] -= pieceValue[board[s]];
    board[s] = kEmpty;
    RemoveFromList(o, s);
    AddPst(o, -pawnEvalTable[o][s]);
    XorKey(&k, pawnHashTable[o][s]);
  } else if (move.kind & kindCapture) {
    const Piece victim = board[to];
    materialSum[o] -= pieceValue[victim];
    RemoveFromList(o, to);
    AddPst(o, -(EvalTableOf(victim, o)[to] + captureBonus));
    XorKey(&k, KeysOf(victim, o)[to]);
  }

  // The castling rook.
  if (move.kind & kindCastleShort) {
    const Square h = m == kWhite ? kH1 : kH8;
    const Square f = m == kWhite ? kF1 : kF8;
    ShiftRook(h, f);
    AddPst(m, castlingIncentive - rookEvalTable[m][h] + rookEvalTable[m][f]);
    XorKey(&k, rookHashTable[m][f]);
    XorKey(&k, rookHashTable[m][h]);
  } else if (move.kind & kindCastleLong) {
    const Square a = m == kWhite ? kA1 : kA8;
    const Square d = m == kWhite ? kD1 : kD8;
    ShiftRook(a, d);
    AddPst(m, castlingIncentive / 2 - rookEvalTable[m][a] + rookEvalTable[m][d]);
    XorKey(&k, rookHashTable[m][d]);
    XorKey(&k, rookHashTable[m][a]);
  }

  // Promotion: the pawn becomes the new piece before it moves.
  if (move.kind & kindPromotion) {
    const Piece q = move.promotion;
    materialSum[m] += pieceValue[q] - pieceValue[piece];
    board[from] = q;
    SetSlotPiece(m, pieceIndex[from], q);
    AddPst(m, EvalTableOf(q, m)[to] - pawnEvalTable[m][to]);
    XorKey(&k, KeysOf(q, m)[to]);
    XorKey(&k, pawnHashTable[m][to]);
  }

  // Move the piece.
  board[to] = board[from];
  board[from] = kEmpty;
  pieceIndex[to] = pieceIndex[from];
  pieceList[m][pieceIndex[to]].square = to;
  pieceIndex[from] = 0;

  // En-passant square of this ply, and the key of the previous one.
  if (move.kind & kindDoubleStep) {
    epSquareHistory[n] = pawnPushTargets[m][from][0];
    XorKey(&k, enPassantHashTable[FileOf(from)]);
  } else {
    epSquareHistory[n] = kNoEpSquare;
  }
  if (epSquareHistory[p] != kNoEpSquare) XorKey(&k, enPassantHashTable[FileOf(epSquareHistory[p])]);

  XorKey(&k, movedHash);
  hashHistory[n] = k;
  sideToMove = o;
  QASSERT_POSITION_AFTER_MAKE();
  return k;
}

}  // namespace

// Makes a move of the side to move with every incremental update; the
// position's new key is returned and stored for the new ply.
//
// Ordinary moves and captures (all but a few moves in a hundred in a
// search) take the short way below: one test for all the rare kinds, and
// the tables of the moving and the captured piece found by their codes. It
// does the same steps as MakeAnyMove for these moves. A piece code without
// a type bit, moving or captured, goes the whole way too, so the short way
// calls nothing: without a call it needs no saved registers and no frame,
// which is about a tenth of its cost.
HashKey MakeMove(const Move& move) {
  const Square from = move.from;
  const Square to = move.to;
  const u8 kind = move.kind;
  const Piece piece = board[from];
  const Piece victim = board[to];
  const bool capture = (kind & kindCapture) != 0;
  if ((kind & kSpecialKinds) || (piece & kTypeBits) == 0 || (capture && (victim & kTypeBits) == 0))
      [[unlikely]]
    return MakeAnyMove(move);

  const u16 p = ply;
  const u16 n = static_cast<u16>(p + 1);
  const Color m = sideToMove;
  const Color o = static_cast<Color>(m ^ 1);

  // Record and text, reused when the same move is made again at this ply;
  // the text is written when it is first read.
  if (!(p < recordLength && SameMove(moveHistory[p], move))) {
    textContext[p] = TextContext{m, engineColor, piece, true, forceMode};
    moveHistory[p] = move;
    recordLength = n;
  }
  ply = n;
  savedBeforeMove[p] = SavedBeforeMove{{pstSum[0], pstSum[1]}, lastToSquare};
  lastToSquare = to;
  // A select rather than a branch: whether a move is irreversible does not
  // follow a pattern the branch predictor can learn.
  u16 lastIrreversible = lastIrreversibleHistory[p];
  if ((piece & kPawn) || move.captured) lastIrreversible = n;
  lastIrreversibleHistory[n] = lastIrreversible;

  // Moving piece: score and key, its tables found by its code (a legal
  // move's piece has the mover's colour).
  HashKey k = hashHistory[p];
  const i16* table = kCodeTables.pst[piece];
  const HashKey* keys = kCodeTables.keys[piece];
  AddPst(m, table[to] - table[from]);
  XorKey(&k, keys[from]);
  XorKey(&k, keys[to]);

  // Rights, as in MakeAnyMove.
  if (piece & kKing) kingSquare[m] = to;
  castlingHistory[n] = RightsAfterMove(castlingHistory[p], piece, m, from, to, &k);

  if (capture) {
    // The victim's tables by its type and the opponent's colour, as
    // EvalTableOf and KeysOf choose them.
    const Piece code = static_cast<Piece>((victim & ~kWhiteBit) | o);
    materialSum[o] -= pieceValue[victim];
    RemoveFromList(o, to);
    AddPst(o, -(kCodeTables.pst[code][to] + captureBonus));
    XorKey(&k, kCodeTables.keys[code][to]);
  }

  // Move the piece.
  const u8 slot = pieceIndex[from];
  board[to] = piece;
  board[from] = kEmpty;
  pieceIndex[to] = slot;
  pieceList[m][slot].square = to;
  pieceIndex[from] = 0;

  // En-passant square of this ply, and the key of the previous one.
  const Square epBefore = epSquareHistory[p];
  if (kind & kindDoubleStep) {
    epSquareHistory[n] = pawnPushTargets[m][from][0];
    XorKey(&k, enPassantHashTable[FileOf(from)]);
  } else {
    epSquareHistory[n] = kNoEpSquare;
  }
  if (epBefore != kNoEpSquare) XorKey(&k, enPassantHashTable[FileOf(epBefore)]);

  XorKey(&k, movedHash);
  hashHistory[n] = k;
  sideToMove = o;
  QASSERT_POSITION_AFTER_MAKE();
  return k;
}

// The same key steps as MakeAnyMove and MakeMove, on a copy of the key.
HashKey KeyAfterMove(const Move& move) {
  const u16 p = ply;
  const Color m = sideToMove;
  const Color o = static_cast<Color>(m ^ 1);
  const Square from = move.from;
  const Square to = move.to;
  const Piece piece = board[from];
  const u8 kind = move.kind;
  HashKey k = hashHistory[p];

  const HashKey* keys = KeysOf(piece, m);
  XorKey(&k, keys[from]);
  XorKey(&k, keys[to]);
  RightsAfterMove(castlingHistory[p], piece, m, from, to, &k);
  if (kind & kindEnPassant) {
    XorKey(&k, pawnHashTable[o][pawnPushTargets[o][to][0]]);
  } else if (kind & kindCapture) {
    XorKey(&k, KeysOf(board[to], o)[to]);
  }
  if (kind & kSpecialKinds) [[unlikely]] {
    if (kind & kindCastleShort) {
      XorKey(&k, rookHashTable[m][m == kWhite ? kF1 : kF8]);
      XorKey(&k, rookHashTable[m][m == kWhite ? kH1 : kH8]);
    } else if (kind & kindCastleLong) {
      XorKey(&k, rookHashTable[m][m == kWhite ? kD1 : kD8]);
      XorKey(&k, rookHashTable[m][m == kWhite ? kA1 : kA8]);
    }
    if (kind & kindPromotion) {
      XorKey(&k, KeysOf(move.promotion, m)[to]);
      XorKey(&k, pawnHashTable[m][to]);
    }
  }
  if (kind & kindDoubleStep) XorKey(&k, enPassantHashTable[FileOf(from)]);
  const Square epBefore = epSquareHistory[p];
  if (epBefore != kNoEpSquare) XorKey(&k, enPassantHashTable[FileOf(epBefore)]);
  XorKey(&k, movedHash);
  return k;
}

namespace {

// Takes the last move back; the per-ply history above the new ply stays as
// it was, so the record can be reused. kRestoreSums puts the piece-square
// sums and lastToSquare back as they were before the move instead of
// undoing each change (the table look-ups of the undo are most of what it
// saves: about 2 % of a search's instructions); right only while the
// evaluation tables stay as they were when the move was made. The material
// sums are undone by the values either way.
template <bool kRestoreSums>
inline void TakeBack() {
  const u16 n = static_cast<u16>(ply - 1);
  const Move& move = moveHistory[n];
  const Square from = move.from;
  const Square to = move.to;
  const Color m = !sideToMove;
  const Color o = !m;

  ply = n;
  if (kRestoreSums) lastToSquare = savedBeforeMove[n].lastTo;
  else lastToSquare = n > 0 ? moveHistory[n - 1].to : 0;
  sideToMove = m;

  // Move back.
  pieceList[m][pieceIndex[to]].square = from;
  pieceIndex[from] = pieceIndex[to];
  board[from] = board[to];
  pieceIndex[to] = 0;
  board[to] = kEmpty;
  if (board[from] & kKing) kingSquare[m] = from;

  // Promotion: the piece becomes the pawn again.
  if (move.kind & kindPromotion) {
    const Piece q = board[from];
    const Piece pawn = m | kPawn;
    board[from] = pawn;
    SetSlotPiece(m, pieceIndex[from], pawn);
    materialSum[m] += pieceValue[pawn] - pieceValue[q];
    if (!kRestoreSums) AddPst(m, -(EvalTableOf(q, m)[to] - pawnEvalTable[m][to]));
  }

  // The castling rook.
  if (move.kind & kindCastleShort) {
    const Square h = m == kWhite ? kH1 : kH8;
    const Square f = m == kWhite ? kF1 : kF8;
    ShiftRook(f, h);
    if (!kRestoreSums) AddPst(m, -(castlingIncentive - rookEvalTable[m][h] + rookEvalTable[m][f]));
  } else if (move.kind & kindCastleLong) {
    const Square a = m == kWhite ? kA1 : kA8;
    const Square d = m == kWhite ? kD1 : kD8;
    ShiftRook(d, a);
    if (!kRestoreSums) {
      AddPst(m, -(castlingIncentive / 2 - rookEvalTable[m][a] + rookEvalTable[m][d]));
    }
  }

  // Captured pieces return at the end of their list.
  if (move.kind & kindEnPassant) {
    const Square s = pawnPushTargets[o][to][0];
    AppendToList(o, s, move.captured);
    board[s] = move.captured;
    materialSum[o] += pieceValue[move.captured];
    if (!kRestoreSums) AddPst(o, pawnEvalTable[o][s]);
  } else if (move.kind & kindCapture) {
    board[to] = move.captured;
    AppendToList(o, to, move.captured);
    materialSum[o] += pieceValue[move.captured];
    if (!kRestoreSums) AddPst(o, EvalTableOf(move.captured, o)[to] + captureBonus);
  }

  if (kRestoreSums) {
    const SavedBeforeMove& saved = savedBeforeMove[n];
    pstSum[0] = saved.pst[0];
    pstSum[1] = saved.pst[1];
  } else {
    const i16* table = EvalTableOf(board[from], m);
    AddPst(m, -(table[to] - table[from]));
  }
  QASSERT_POSITION_AFTER_UNMAKE();
}

}  // namespace

void UnmakeMove() { TakeBack<false>(); }

void TakeBackAnySearchMove() { TakeBack<true>(); }

}  // namespace quintar
