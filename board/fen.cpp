/*
 * Turns FEN text into a FenPosition, judges whether that position can stand in a game, sets it up
 * on the engine's board and writes the board back as text. Reading and judging touch no engine
 * state: ReadFen checks the form of the text, and UnreachableReason tests the result on a private
 * Mailbox. PlaceFenPosition then hands the pieces, rights, en-passant square, side and clocks to
 * the set-up functions without testing them again, so a caller that wants a sound position runs
 * the other two first. PositionToFen and PositionToFullFen go the other way, from the global
 * position at the current ply.
 */
#include "board/fen.h"

#include <cctype>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "board/position.h"

namespace quintar {

namespace {

constexpr int kMaxFenFields = 6;
constexpr int kMaxPiecesPerColor = 16;
// Clocks beyond this are no game's.
constexpr int kMaxClock = 65535;

// Offsets between cells when one file is 1 and one rank is 16: a knight's 33 is two ranks up and
// one file right (2 * 16 + 1), and 14 is one rank up and two files left (16 - 2).
constexpr int kKnightSteps[] = {14, 18, 31, 33, -14, -18, -31, -33};
constexpr int kKingSteps[] = {1, -1, 16, -16, 15, 17, -15, -17};
constexpr int kDiagonalSteps[] = {15, 17, -15, -17};
constexpr int kStraightSteps[] = {1, -1, 16, -16};

Piece PieceFromLetter(char c) {
  // The cast to unsigned char is needed because isupper and tolower are undefined for negative
  // values, which a plain char above 127 may have.
  const Piece color = std::isupper(static_cast<unsigned char>(c)) ? kWhiteBit : 0;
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
  // A caller that needs only the verdict may pass null for the text.
  if (problem != nullptr) *problem = why;
  return false;
}

const char* ColorName(Color c) { return c == kWhite ? "White" : "Black"; }

std::string SquareName(Square s) {
  return std::string(1, static_cast<char>('a' - 1 + FileOf(s))) +
         static_cast<char>('0' + RankOf(s));
}

// A clock field: decimal digits only, at most kMaxClock.
bool ReadClock(const std::string& text, int* value) {
  // Five digits at most keep v at 99999 or less, so the sum cannot overflow. The length counts
  // leading zeros, so "000001" is refused.
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // The length test alone lets values such as 70000 through.
  if (v > kMaxClock) return false;
  *value = v;
  return true;
}

// The position's pieces on a mailbox of its own (border cells kBorder).
struct Mailbox {
  Piece cell[kBoardCells];

  // The order matters: every cell starts as border, the 64 real squares are then opened, and the
  // pieces go in last.
  explicit Mailbox(const FenPosition& position) {
    for (Piece& c : cell) c = kBorder;
    for (int rank = 1; rank <= 8; ++rank) {
      for (int file = 1; file <= 8; ++file) cell[MakeSquare(file, rank)] = kEmpty;
    }
    for (int i = 0; i < position.count; ++i) cell[position.square[i]] = position.piece[i];
  }

  // Compares the whole value, so type and colour must both match.
  int Count(Piece piece) const {
    int n = 0;
    for (Piece c : cell) n += c == piece;
    return n;
  }

  Square Find(Piece piece) const {
    for (int s = 0; s < kBoardCells; ++s) {
      if (cell[s] == piece) return static_cast<Square>(s);
    }
    return kNoSquare;
  }

  // Whether a piece of `by` attacks `target`: a scan from the target
  // outward, as every set-up check needs it only once.
  bool Attacked(Square target, Color by) const {
    // The target must be a real square, because the steps are added to it and used as indexes
    // without a range test.
    const Piece side = by == kWhite ? kWhiteBit : 0;
    // A pawn attacks diagonally forward, so the attacker stands one rank back from the target on a
    // neighbouring file: a white pawn that attacks e4 is on d3 or f3.
    const int back = -PawnForward(by);
    for (int step : {back - 1, back + 1}) {
      if (cell[target + step] == (kPawn | side)) return true;
    }
    for (int step : kKnightSteps) {
      if (cell[target + step] == (kKnight | side)) return true;
    }
    for (int step : kKingSteps) {
      if (cell[target + step] == (kKing | side)) return true;
    }
    for (int pass = 0; pass < 2; ++pass) {
      const int* steps = pass == 0 ? kDiagonalSteps : kStraightSteps;
      const Piece sliders = pass == 0 ? kDiagonalSliders : kStraightSliders;
      for (int i = 0; i < 4; ++i) {
        int s = target + steps[i];
        while (cell[s] == kEmpty) s += steps[i];
        const Piece p = cell[s];
        // The walk stops at the first cell that is not empty, which may be the border, so that is
        // ruled out before the colour and slider bits are read.
        if (p != kBorder && (p & kWhiteBit) == side && (p & sliders)) return true;
      }
    }
    return false;
  }
};

// The castling right's king and rook on their home squares.
struct RightHome {
  u8 right;
  char letter;
  Piece king;
  Square kingSquare;
  Piece rook;
  Square rookSquare;
};

constexpr RightHome kRightHomes[] = {
    {kWhiteShortRight, 'K', kKing | kWhiteBit, kE1, kRook | kWhiteBit, kH1},
    {kWhiteLongRight, 'Q', kKing | kWhiteBit, kE1, kRook | kWhiteBit, kA1},
    {kBlackShortRight, 'k', kKing, kE8, kRook, kH8},
    {kBlackLongRight, 'q', kKing, kE8, kRook, kA8},
};

}  // namespace

// Fills *position as it reads, so after a refusal the contents are partial and must not be used.
// The first two fields are required; missing later ones become no rights, no en-passant square,
// clock 0 and move 1.
bool ReadFen(const std::string& fen, FenPosition* position, std::string* problem) {
  std::istringstream in(fen);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) {
    if (static_cast<int>(fields.size()) == kMaxFenFields) {
      return Refuse(problem, "more than six fields: " + field);
    }
    fields.push_back(field);
  }
  if (fields.size() < 2) return Refuse(problem, "no piece placement and side to move");
  const std::string& placement = fields[0];
  const std::string& side = fields[1];
  const std::string castling = fields.size() > 2 ? fields[2] : "-";
  const std::string ep = fields.size() > 3 ? fields[3] : "-";

  FenPosition& p = *position;
  p.count = 0;
  // The next square to fill; file 9 means the rank is full. In "4p3" the 4 moves file from 1 to 5,
  // the pawn lands on file 5, and the 3 moves file from 6 to 9.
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
      const Piece piece = PieceFromLetter(c);
      if (piece == kEmpty) return Refuse(problem, "no piece letter: " + std::string(1, c));
      // Tested before MakeSquare, so a ninth piece in a rank or a ninth rank never yields a
      // square.
      if (file > 8 || rank < 1) return Refuse(problem, "a piece beyond the board");
      // The colour bit serves as the index, 0 for Black and 1 for White. The count is tested
      // before the piece is stored, so at most 32 entries are written.
      if (++counts[piece & kWhiteBit] > kMaxPiecesPerColor) {
        return Refuse(problem, "more than 16 pieces of one colour");
      }
      p.piece[p.count] = piece;
      p.square[p.count] = MakeSquare(file, rank);
      ++p.count;
      ++file;
    }
  }
  // Catches a last rank that is short, since no slash follows it, as well as too few or too many
  // ranks.
  if (rank != 1 || file != 9) return Refuse(problem, "not eight ranks of eight squares");
  if (side != "w" && side != "b") return Refuse(problem, "side to move not w or b: " + side);
  p.sideToMove = side == "w" ? kWhite : kBlack;

  p.castlingRights = 0;
  if (castling != "-") {
    // Repeated letters do no harm, as each only sets its bit again.
    for (char c : castling) {
      switch (c) {
        case 'K': p.castlingRights |= kWhiteShortRight; break;
        case 'Q': p.castlingRights |= kWhiteLongRight; break;
        case 'k': p.castlingRights |= kBlackShortRight; break;
        case 'q': p.castlingRights |= kBlackLongRight; break;
        default: return Refuse(problem, "castling rights not of KQkq: " + castling);
      }
    }
  }

  p.epSquare = kNoEpSquare;
  if (ep != "-") {
    // Only the form is tested here; whether the rank suits the side to move is left to
    // UnreachableReason.
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')) {
      return Refuse(problem, "en-passant square not on the third or sixth rank: " + ep);
    }
    p.epSquare = MakeSquare(ep[0] - 'a' + 1, ep[1] - '0');
  }

  p.halfmoveClock = 0;
  if (fields.size() > 4 && !ReadClock(fields[4], &p.halfmoveClock)) {
    return Refuse(problem, "halfmove clock not a number from 0 to 65535: " + fields[4]);
  }
  p.moveNumber = 1;
  if (fields.size() > 5) {
    if (!ReadClock(fields[5], &p.moveNumber)) {
      return Refuse(problem, "move number not a number from 0 to 65535: " + fields[5]);
    }
    // Some programs write 0 for the first move.
    if (p.moveNumber == 0) p.moveNumber = 1;
  }
  return true;
}

// Returns the first reason found, or an empty string when none applies. The king count comes first
// because the check test at the end needs a king to find.
std::string UnreachableReason(const FenPosition& position) {
  const Mailbox box(position);
  for (Color c : {kWhite, kBlack}) {
    const int kings = box.Count(static_cast<Piece>(kKing | (c == kWhite ? kWhiteBit : 0)));
    if (kings != 1) {
      return std::string(ColorName(c)) + " has " + std::to_string(kings) + " kings, not one";
    }
  }
  for (int file = 1; file <= 8; ++file) {
    for (int rank : {1, 8}) {
      const Square s = MakeSquare(file, rank);
      if (box.cell[s] & kPawn) {
        return "a pawn stands on " + SquareName(s) + ", on the first or last rank";
      }
    }
  }
  for (const RightHome& home : kRightHomes) {
    if ((position.castlingRights & home.right) &&
        (box.cell[home.kingSquare] != home.king || box.cell[home.rookSquare] != home.rook)) {
      return std::string("castling right ") + home.letter + " without the king on " +
             SquareName(home.kingSquare) + " and the rook on " + SquareName(home.rookSquare);
    }
  }
  const Color toMove = position.sideToMove;
  const Square ep = position.epSquare;
  if (ep != kNoEpSquare) {
    // The pawn that has just moved stands one rank beyond the square, and
    // the square and the one it came from are empty.
    const Color mover = !toMove;
    // With e3 and Black to move, the mover is White: its pawn must be on e4, with e3 and e2 empty.
    const int step = PawnForward(mover);
    const int epRank = mover == kWhite ? 3 : 6;
    const Piece moverPawn = static_cast<Piece>(kPawn | (mover == kWhite ? kWhiteBit : 0));
    if (RankOf(ep) != epRank) {
      return "en-passant square " + SquareName(ep) + " is not on the " +
             (epRank == 3 ? "third" : "sixth") + " rank with " + ColorName(toMove) + " to move";
    }
    if (box.cell[ep + step] != moverPawn || box.cell[ep] != kEmpty ||
        box.cell[ep - step] != kEmpty) {
      return "en-passant square " + SquareName(ep) + " without a " + ColorName(mover) +
             " pawn that has just moved two squares past it";
    }
  }
  const Piece otherKing = static_cast<Piece>(kKing | (toMove == kWhite ? 0 : kWhiteBit));
  // The side to move could otherwise capture the king at once.
  if (box.Attacked(box.Find(otherKing), toMove)) {
    return std::string(ColorName(!toMove)) + " is not to move but in check";
  }
  return "";
}

// Only adds to the board and clears nothing itself, so pieces already there are not removed by
// this function.
void PlaceFenPosition(const FenPosition& position) {
  for (int i = 0; i < position.count; ++i) PlacePiece(position.piece[i], position.square[i]);
  for (u8 right : {kWhiteShortRight, kWhiteLongRight, kBlackShortRight, kBlackLongRight}) {
    if (position.castlingRights & right) AddCastlingRight(right);
  }
  if (position.epSquare != kNoEpSquare) SetEnPassantSquare(position.epSquare);
  SetUpSideToMove(position.sideToMove);
  SetUpClocks(position.halfmoveClock, position.moveNumber);
}

std::string PositionToFen() {
  std::ostringstream out;
  for (int rank = 8; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= 8; ++file) {
      const Piece p = board[MakeSquare(file, rank)];
      if (p == kEmpty) {
        ++empty;
        continue;
      }
      // A run of empty squares is written when a piece ends it, or after the last file.
      if (empty) out << empty;
      empty = 0;
      out << LetterFromPiece(p);
    }
    if (empty) out << empty;
    if (rank > 1) out << '/';
  }
  out << (sideToMove == kWhite ? " w " : " b ");
  const u8 rights = castlingHistory[ply];
  if (rights == 0) out << '-';
  if (rights & kWhiteShortRight) out << 'K';
  if (rights & kWhiteLongRight) out << 'Q';
  if (rights & kBlackShortRight) out << 'k';
  if (rights & kBlackLongRight) out << 'q';
  // Written as recorded for this ply, without asking whether a pawn can capture there.
  const Square ep = epSquareHistory[ply];
  if (ep == kNoEpSquare) {
    out << " -";
  } else {
    out << ' ' << static_cast<char>('a' - 1 + FileOf(ep)) << RankOf(ep);
  }
  return out.str();
}

// Appends the two clocks, giving the six fields in the order ReadFen takes them.
std::string PositionToFullFen() {
  return PositionToFen() + ' ' + std::to_string(HalfmoveClock()) + ' ' +
         std::to_string(MoveNumber());
}

}  // namespace quintar
