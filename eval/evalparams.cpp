/*
 * Keeps the evaluation's adjustable state and turns it into the piece values and piece-square
 * tables of a search. Settings and source tables start from built-in defaults and can change
 * during a game. PrepareEvaluation counts the material, derives flags from it, sets the piece
 * values and then shrinks some source tables by a divisor taken from those values. BuildEvalTables
 * afterwards copies the sources of the current phase into the working tables and has the sums
 * recomputed. Flags, doubled pawn settings and shrunken tables carry over from one search to the
 * next until ResetEvaluationState loads the defaults again.
 */
#include "eval/evalparams.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "board/position.h"
#include "board/validate.h"

namespace quintar {

// One setting per piece type, without bonuses. SetupMaterialValues adds those to local copies, so
// they do not pile up from search to search.
int pawnValueSetting, knightValueSetting, bishopValueSetting, rookValueSetting, queenValueSetting,
    kingValueSetting;
// The counterparts read in place of the settings above while endgameFlag is set.
int pawnValueEndgameSetting, knightValueEndgameSetting, bishopValueEndgameSetting,
    rookValueEndgameSetting, queenValueEndgameSetting, kingValueEndgameSetting;

int endgameFlag = 0;

// Switches the phase for later set-ups only: piece values and working tables keep the old phase
// until SetupMaterialValues and BuildEvalTables run again.
void SetEndgameFlag(int on) { endgameFlag = on; }

namespace {

// Tests the type bits one after another, so a colour bit in `type` makes no difference. A value
// with none of the five bits, 0 included, ends at the king's setting.
int* MaterialSettingSlot(Piece type, int endgame) {
  if (type & kPawn) return endgame ? &pawnValueEndgameSetting : &pawnValueSetting;
  if (type & kKnight) return endgame ? &knightValueEndgameSetting : &knightValueSetting;
  if (type & kBishop) return endgame ? &bishopValueEndgameSetting : &bishopValueSetting;
  if (type & kRook) return endgame ? &rookValueEndgameSetting : &rookValueSetting;
  if (type & kQueen) return endgame ? &queenValueEndgameSetting : &queenValueSetting;
  return endgame ? &kingValueEndgameSetting : &kingValueSetting;
}

}  // namespace

int MaterialSetting(Piece type, int endgame) { return *MaterialSettingSlot(type, endgame); }

// Changes the setting alone; the piece values follow at the next SetupMaterialValues.
void SetMaterialSetting(Piece type, int endgame, int value) {
  *MaterialSettingSlot(type, endgame) = value;
}

void SetInsufficientDrawRule(int on) { insufDrawEnabled = on; }
void SetDrawAcceptable(int on) { drawAcceptable = on; }
// The bonuses SetupMaterialValues adds. bishopPairPlusFlag only raises the bishop bonus and has no
// effect there while bishopBonusFlag is 0.
int bishopBonusFlag, bishopPairPlusFlag, rookBonusFlag;
// Set once the pawn settings have been doubled, so that later searches do not double them again.
int pawnValuesDoubled;
// Material situations found by PrepareEvaluation, which sets them to 1 and does not clear them;
// ResetEvaluationState does.
int whiteBareKing, whitePawnsOnly, blackBareKing, blackPawnsOnly;
// insufDrawEnabled is an input that allows the insufficientMaterial test. drawAcceptable has two
// writers: its setter stores either value, PrepareEvaluation only 1.
int insufficientMaterial, drawAcceptable, futilePosition, insufDrawEnabled;

// Working copies of the constant tables below, indexed by square. ScalePieceSquareSources divides
// some of them in place, so they hold the defaults only until the first pass with a divisor above
// 1.
i16 whitePawnSource[kSquareSlots], blackPawnSource[kSquareSlots];
i16 whitePawnEndgameSource[kSquareSlots], blackPawnEndgameSource[kSquareSlots];
i16 knightSource[kSquareSlots], kingSource[kSquareSlots];
i16 whiteBishopSource[kSquareSlots], blackBishopSource[kSquareSlots];
i16 whiteRookSource[kSquareSlots], blackRookSource[kSquareSlots];
i16 whiteQueenSource[kSquareSlots], blackQueenSource[kSquareSlots];

namespace {

// The capture bonus of every search set-up (the board starts with
// kDefaultCaptureBonus).
constexpr int kSearchCaptureBonus = 40;

// The source tables keep their board layout: 8 values per rank.
// clang-format off

// whitePawnEndgameSource, rank 8 first, files a to h.
constexpr i16 kWhitePawnEndgameSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
      20,   20,   20,   20,   20,   20,   20,   20,
      25,   25,   25,   25,   25,   25,   25,   25,
      30,   30,   30,   30,   30,   30,   30,   30,
      35,   35,   35,   35,   35,   35,   35,   35,
      40,   40,   40,   40,   40,   40,   40,   40,
      45,   45,   45,   45,   45,   45,   45,   45,
};

// blackPawnEndgameSource, rank 8 first, files a to h.
constexpr i16 kBlackPawnEndgameSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
      50,   50,   50,   50,   50,   50,   50,   50,
      45,   45,   45,   45,   45,   45,   45,   45,
      40,   40,   40,   40,   40,   40,   40,   40,
      35,   35,   35,   35,   35,   35,   35,   35,
      30,   30,   30,   30,   30,   30,   30,   30,
      25,   25,   25,   25,   25,   25,   25,   25,
      20,   20,   20,   20,   20,   20,   20,   20,
};

// knightSource, rank 8 first, files a to h.
constexpr i16 kKnightSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
     -16,  -10,   -8,   -8,   -8,   -8,  -10,  -16,
     -10,    0,    3,    4,    4,    3,    0,  -10,
      -8,    4,   16,   16,   16,    7,    4,   -8,
      -8,    4,   16,   16,   16,    6,    4,   -8,
      -8,    2,   16,   16,   16,    5,    2,   -8,
      -8,    1,    5,    5,    5,    5,    1,   -8,
     -10,   -3,    1,    3,    3,    1,   -3,  -10,
};

// whiteBishopSource, rank 8 first, files a to h.
constexpr i16 kWhiteBishopSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
      13,   10,   10,   10,   10,   10,   10,   13,
      11,   14,   12,   12,   12,   12,   14,   11,
      13,   14,   16,   16,   16,   16,   14,   13,
      12,   13,   15,   17,   17,   15,   14,   12,
      11,   12,   13,   14,   14,   13,   12,   11,
      10,   10,   11,   11,   11,   11,   10,   10,
       8,   12,    8,    9,    9,    8,   12,    8,
};

// blackBishopSource, rank 8 first, files a to h.
constexpr i16 kBlackBishopSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
      10,    8,    6,    4,    4,    6,    8,   10,
       8,   12,    8,    9,    9,    8,   12,    8,
      10,   10,   11,   11,   11,   11,   10,   10,
      11,   12,   13,   14,   14,   13,   12,   11,
      12,   13,   15,   17,   17,   15,   14,   12,
      13,   14,   16,   16,   16,   16,   14,   13,
      11,   14,   12,   12,   12,   12,   14,   11,
};

// whiteRookSource, rank 8 first, files a to h.
constexpr i16 kWhiteRookSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
      30,   30,   30,   30,   30,   30,   30,   30,
      30,   30,   30,   30,   30,   30,   30,   30,
      30,   30,   30,   30,   30,   30,   30,   30,
       0,    1,    2,   30,   30,   30,    1,    0,
       0,    1,    2,   30,   30,   30,    1,    0,
       0,    1,    2,   30,   30,   30,    1,    0,
       8,    8,    8,   30,   30,   30,    8,    8,
};

// blackRookSource, rank 8 first, files a to h.
constexpr i16 kBlackRookSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,   30,   30,   30,    0,    0,
       8,    8,    8,   30,   30,   30,    8,    8,
       0,    1,    2,   30,   30,   30,    1,    0,
       0,    1,    2,   30,   30,   30,    1,    0,
       0,    1,    2,   30,   30,   30,    1,    0,
      30,   30,   30,   30,   30,   30,   30,   30,
      30,   30,   30,   30,   30,   30,   30,   30,
};

// whiteQueenSource, rank 8 first, files a to h.
constexpr i16 kWhiteQueenSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       5,    6,    7,   80,    8,    7,    6,    5,
       5,    6,    7,    8,    8,    7,    6,    5,
       5,    6,   16,   16,   16,    7,    6,    5,
       6,    7,   16,   16,   16,    8,    7,    6,
       6,    7,    8,    9,    9,    8,    7,    6,
       5,    6,    7,    8,    8,    7,    6,    5,
       8,    8,    8,    8,    8,    8,    8,    8,
};

// blackQueenSource, rank 8 first, files a to h.
constexpr i16 kBlackQueenSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    1,    2,    3,    3,    2,    1,    0,
       8,    8,    8,    8,    8,    8,    8,    8,
       5,    6,    7,    8,    8,    7,    6,    5,
       6,    7,    8,    9,    9,    8,    7,    6,
       6,    7,   16,   16,   16,    8,    7,    6,
       5,    6,   16,   16,   16,    7,    6,    5,
       5,    6,    7,    8,    8,    7,    6,    5,
};

// kingSource, rank 8 first, files a to h.
constexpr i16 kKingSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
      10,   30,   50,   70,   70,   50,   30,   10,
      20,   50,   80,  110,  110,   80,   50,   20,
      40,   70,  110,  160,  160,  110,   70,   40,
      40,   70,  110,  160,  160,  110,   70,   40,
      20,   50,   80,  110,  110,   80,   50,   20,
      40,   70,  110,  160,  160,  110,   70,   40,
      20,   50,   80,  110,  110,   80,   50,   20,
};

// whitePawnSource, rank 8 first, files a to h.
constexpr i16 kWhitePawnSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    6,    6,   30,   30,   30,
       0,    0,    0,   20,   18,  -10,  -10,  -10,
       0,    0,    0,   28,   26,   -5,   -5,   -5,
      36,   36,   36,   36,   34,    6,    6,    6,
      44,   44,   44,   44,   42,    6,    6,    6,
      52,   52,   52,   52,   50,   16,   16,   16,
};

// blackPawnSource, rank 8 first, files a to h.
constexpr i16 kBlackPawnSource[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
      52,   52,   52,   52,   50,   16,   16,   16,
      44,   44,   44,   44,   42,    6,    6,    6,
      36,   36,   36,   36,   34,    6,    6,    6,
       0,   30,   30,   28,   26,   -5,   -5,   -5,
      30,    0,   25,   20,   18,  -10,  -10,  -10,
       0,    0,   20,    6,    6,   30,   30,   30,
};

// clang-format on

// Copies a table written rank 8 first into a square-indexed table.
void LoadSource(i16* target, const i16* ranksFromTop) {
  // Clears every slot first, so that those which belong to no board square hold 0.
  std::memset(target, 0, sizeof(i16) * kSquareSlots);
  for (int row = 0; row < 8; ++row) {
    for (int file = 1; file <= 8; ++file) {
      // Row 0 is rank 8 and file 1 is the a-file. In kWhiteQueenSource the 80 is at index 11,
      // which is row 1 and file 4, so it lands on d7.
      target[MakeSquare(file, 8 - row)] = ranksFromTop[row * 8 + file - 1];
    }
  }
}

// Divides a source table in place (integer division toward zero).
void DivideTable(i16* table, int divisor) {
  // The divisor must not be 0. With 12, a value of 30 becomes 2 and -10 becomes 0, so small values
  // of either sign vanish in one pass.
  for (int i = 0; i < kSquareSlots; ++i) table[i] = static_cast<i16>(table[i] / divisor);
}

struct MaterialCounts {
  // Indexed by colour, which has to be 0 or 1 to stay within the two elements.
  int pawns[2], knights[2], bishops[2], rooks[2], queens[2];
};

// Walks the 64 squares of the board. Kings and empty squares match no branch and are not counted,
// so a side with nothing but its king has zeros throughout.
MaterialCounts CountMaterial() {
  MaterialCounts n{};
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const Piece p = board[MakeSquare(file, rank)];
      const Color c = p & kWhiteBit;
      if (p & kPawn) ++n.pawns[c];
      else if (p & kKnight) ++n.knights[c];
      else if (p & kBishop) ++n.bishops[c];
      else if (p & kRook) ++n.rooks[c];
      else if (p & kQueen) ++n.queens[c];
    }
  }
  return n;
}

// The comma expression runs ResetEvaluationState during static initialization and yields true.
// Without it the settings and source tables would start as zeros.
const bool kEvaluationStateLoaded = (ResetEvaluationState(), true);

}  // namespace

// Also undoes what searches have left behind: the pawn settings lose their doubling, the source
// tables are reloaded from the constants at full size, and the flags set by PrepareEvaluation are
// cleared.
void ResetEvaluationState() {
  (void)kEvaluationStateLoaded;
  pawnValueSetting = 80;
  knightValueSetting = 325;
  bishopValueSetting = 325;
  rookValueSetting = 500;
  queenValueSetting = 975;
  kingValueSetting = 3200;
  // Both phases start with equal material values, so by default a phase change alone alters only
  // the piece-square tables.
  pawnValueEndgameSetting = 80;
  knightValueEndgameSetting = 325;
  bishopValueEndgameSetting = 325;
  rookValueEndgameSetting = 500;
  queenValueEndgameSetting = 975;
  kingValueEndgameSetting = 3200;
  endgameFlag = 0;
  ResetMaterialState();
  // The bishop bonus is on from the start; PrepareEvaluation withdraws it when the engine has
  // fewer than two bishops.
  bishopBonusFlag = 1;
  bishopPairPlusFlag = 0;
  rookBonusFlag = 0;
  pawnValuesDoubled = 0;
  whiteBareKing = whitePawnsOnly = blackBareKing = blackPawnsOnly = 0;
  insufficientMaterial = drawAcceptable = futilePosition = insufDrawEnabled = 0;
  LoadSource(whitePawnSource, kWhitePawnSource);
  LoadSource(blackPawnSource, kBlackPawnSource);
  LoadSource(whitePawnEndgameSource, kWhitePawnEndgameSource);
  LoadSource(blackPawnEndgameSource, kBlackPawnEndgameSource);
  LoadSource(knightSource, kKnightSource);
  LoadSource(kingSource, kKingSource);
  LoadSource(whiteBishopSource, kWhiteBishopSource);
  LoadSource(blackBishopSource, kBlackBishopSource);
  LoadSource(whiteRookSource, kWhiteRookSource);
  LoadSource(blackRookSource, kBlackRookSource);
  LoadSource(whiteQueenSource, kWhiteQueenSource);
  LoadSource(blackQueenSource, kBlackQueenSource);
}

// Material values of both colours from the settings of the current phase,
// with the bishop and rook bonuses.
void SetupMaterialValues() {
  ClearPieceValues();
  const bool endgame = endgameFlag != 0;
  int pawn = endgame ? pawnValueEndgameSetting : pawnValueSetting;
  int knight = endgame ? knightValueEndgameSetting : knightValueSetting;
  int bishop = endgame ? bishopValueEndgameSetting : bishopValueSetting;
  int rook = endgame ? rookValueEndgameSetting : rookValueSetting;
  int queen = endgame ? queenValueEndgameSetting : queenValueSetting;
  int king = endgame ? kingValueEndgameSetting : kingValueSetting;
  // With the default 325 a bishop counts 345, or 355 with the plus flag. The bonus goes into the
  // value of the piece type, not of a single bishop, so it applies to each one.
  if (bishopBonusFlag) bishop += bishopPairPlusFlag ? 30 : 20;
  if (rookBonusFlag) rook += 20;
  SetPieceValue(kPawn, pawn);
  SetPieceValue(kKnight, knight);
  SetPieceValue(kBishop, bishop);
  SetPieceValue(kRook, rook);
  SetPieceValue(kQueen, queen);
  SetPieceValue(kKing, king);
  QASSERT_POSITION_ADOPTED();
}

// Divides the engine colour's pawn tables (and rook table in the endgame)
// and the king table by 1000 / pawn value. Nothing restores them, so with
// the default values they run down to zero after a few passes. A pawn
// value of 0 or above 1000 would make the divisor undefined; the pass then
// divides by 1 and changes nothing.
void ScalePieceSquareSources(int passes) {
  // Reads the value in force, not the setting, so SetupMaterialValues has to run first.
  const int pawn = pieceValue[kWhiteBit | kPawn];
  // The default pawn value 80 gives 1000 / 80 = 12, the doubled 160 gives 6. From 501 up the
  // quotient is 1 or less and the tables stay as they are.
  int divisor = pawn > 0 ? 1000 / pawn : 1;
  if (divisor < 1) divisor = 1;
  for (; passes > 0; --passes) {
    if (endgameFlag) {
      // Only the table of the current phase shrinks, the same one BuildEvalTables reads next. The
      // opponent's tables keep their size.
      DivideTable(engineColor == kWhite ? whitePawnEndgameSource : blackPawnEndgameSource, divisor);
      DivideTable(engineColor == kWhite ? whiteRookSource : blackRookSource, divisor);
    } else {
      DivideTable(engineColor == kWhite ? whitePawnSource : blackPawnSource, divisor);
    }
    // Done in both phases, and for both sides, since they share this table. At divisor 12 the 160
    // on d5 becomes 13, then 1, then 0.
    DivideTable(kingSource, divisor);
  }
}

// The set-up before every engine search: material situations, the
// one-time pawn doubling, bonus flags from the engine's point of view,
// draw flags, then material values and one scaling pass.
void PrepareEvaluation() {
  const MaterialCounts n = CountMaterial();
  // Men other than the king, pawns included; 0 means a bare king.
  const int w =
      n.pawns[kWhite] + n.knights[kWhite] + n.bishops[kWhite] + n.rooks[kWhite] + n.queens[kWhite];
  const int b =
      n.pawns[kBlack] + n.knights[kBlack] + n.bishops[kBlack] + n.rooks[kBlack] + n.queens[kBlack];
  const int total = w + b;
  const int pawns = n.pawns[kWhite] + n.pawns[kBlack];

  if (w == 0) whiteBareKing = 1;
  if (n.knights[kWhite] + n.bishops[kWhite] + n.rooks[kWhite] + n.queens[kWhite] == 0 &&
      n.pawns[kWhite] > 0)
    whitePawnsOnly = 1;
  if (b == 0) blackBareKing = 1;
  if (n.knights[kBlack] + n.bishops[kBlack] + n.rooks[kBlack] + n.queens[kBlack] == 0 &&
      n.pawns[kBlack] > 0)
    blackPawnsOnly = 1;

  // Applies when a single pawn is left on the whole board, whichever side owns it. Both phases'
  // settings double, 80 to 160 by default, and this must precede SetupMaterialValues to count in
  // this search.
  if (pawnValuesDoubled == 0 && pawns == 1) {
    pawnValuesDoubled = 1;
    pawnValueSetting *= 2;
    pawnValueEndgameSetting *= 2;
  }

  const Color e = engineColor ? kWhite : kBlack;
  // Relies on the two colours being 0 and 1, so that the negation yields the other one.
  const Color o = !e;
  // Against more queens, the engine's pair of rooks earns the rook bonus and its pair of bishops
  // the higher bishop bonus. The tests ask for exactly two, so three rooks do not switch anything
  // on.
  if (n.queens[o] > n.queens[e]) {
    if (n.rooks[e] == 2) rookBonusFlag = 1;
    if (n.bishops[e] == 2) bishopPairPlusFlag = 1;
  }
  if (n.bishops[e] < n.bishops[o] && n.rooks[e] == 2) rookBonusFlag = 1;
  if (n.rooks[o] > n.rooks[e] && n.bishops[e] == 2) bishopBonusFlag = 1;
  if (n.knights[o] > n.knights[e] && n.bishops[e] == 2) bishopBonusFlag = 1;

  // Runs after the rules above, so a bonus kept from an earlier search ends once the engine's pair
  // is broken. With one bishop left, the default bishop value falls from 345 to 325.
  if (bishopBonusFlag && n.bishops[e] < 2) {
    bishopBonusFlag = 0;
    bishopPairPlusFlag = 0;
  }
  if (rookBonusFlag && n.rooks[e] < 2) rookBonusFlag = 0;

  SetCaptureBonus(kSearchCaptureBonus);

  // Needs both the rule switched on and the endgame phase. It matches bare kings, or a single
  // bishop or knight on the whole board; a lone pawn, rook or queen does not qualify.
  if (insufDrawEnabled && endgameFlag) {
    if (total == 0 ||
        (total == 1 &&
         n.bishops[kWhite] + n.bishops[kBlack] + n.knights[kWhite] + n.knights[kBlack] == 1))
      insufficientMaterial = 1;
  }

  // Two men besides the kings, both sides taken together. This test depends on neither
  // insufDrawEnabled nor endgameFlag.
  if (total == 2) {
    const int wr = n.rooks[kWhite], br = n.rooks[kBlack], bb = n.bishops[kBlack];
    const int wn = n.knights[kWhite], bn = n.knights[kBlack];
    if (wr + br == 2 || wr + bb == 2 || wn + bn == 2 || wn == 2 || bn == 2) {
      drawAcceptable = 1;
      futilePosition = 1;
    }
  }

  // Comes after the doubling and the bonus flags, which it reads, and before the scaling, whose
  // divisor is taken from the new pawn value.
  SetupMaterialValues();
  ScalePieceSquareSources();
}

// Working tables for this search from the (scaled) sources, by phase and
// colour, then fresh piece-square sums.
void BuildEvalTables() {
  ClearWorkingTables();
  for (int rank = 1; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const int s = MakeSquare(file, rank);
      const Square sq = static_cast<Square>(s);
      // The rank term is added here and not in the sources, so scaling never reduces it. In the
      // endgame it grows as a pawn advances: a white pawn on rank 7 gets 42, and so does a black
      // one on rank 2 (54 - 12).
      if (endgameFlag) {
        SetWorkingValue(kPawn, kWhite, sq, static_cast<i16>(whitePawnEndgameSource[s] + 6 * rank));
        SetWorkingValue(kPawn, kBlack, sq,
                        static_cast<i16>(blackPawnEndgameSource[s] + 54 - 6 * rank));
      } else {
        // Outside the endgame the term runs the other way: a white pawn gets 42 on rank 2 and 12
        // on rank 7, a black one 42 on rank 7 and 12 on rank 2.
        SetWorkingValue(kPawn, kWhite, sq, static_cast<i16>(whitePawnSource[s] + 54 - 6 * rank));
        SetWorkingValue(kPawn, kBlack, sq, static_cast<i16>(blackPawnSource[s] + 6 * rank));
      }
      // Knights and kings use one table for both colours, read at the same square without
      // mirroring; the other pieces have a table per colour.
      SetWorkingValue(kKnight, kWhite, sq, knightSource[s]);
      SetWorkingValue(kKnight, kBlack, sq, knightSource[s]);
      SetWorkingValue(kBishop, kWhite, sq, whiteBishopSource[s]);
      SetWorkingValue(kBishop, kBlack, sq, blackBishopSource[s]);
      SetWorkingValue(kRook, kWhite, sq, whiteRookSource[s]);
      SetWorkingValue(kRook, kBlack, sq, blackRookSource[s]);
      SetWorkingValue(kQueen, kWhite, sq, whiteQueenSource[s]);
      SetWorkingValue(kQueen, kBlack, sq, blackQueenSource[s]);
      SetWorkingValue(kKing, kWhite, sq, kingSource[s]);
      SetWorkingValue(kKing, kBlack, sq, kingSource[s]);
    }
  }
  // Must follow the loop: sums made from the earlier working tables would no longer match the
  // values just stored.
  RecomputePstSums();
  QASSERT_POSITION_ADOPTED();
}

}  // namespace quintar
