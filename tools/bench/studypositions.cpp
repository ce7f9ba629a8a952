/*
 * Reads a text file of chess positions, one a line, in FEN or EPD form, into a list for the table
 * study. Each line is cut into words: the first four make the position, and what follows decides
 * whether it is read as move counters or as EPD operations, which may supply a name. The caller's
 * check then has to accept the position before it is stored. The first bad line ends the reading
 * with a message that carries the path and line number.
 */
#include "tools/bench/studypositions.h"

#include <cctype>
#include <fstream>

namespace quintar {

namespace {

// FEN and EPD share these four: pieces, side to move, castling rights and en passant square.
constexpr std::size_t kPositionFields = 4;
constexpr std::size_t kMaxNameLength = 64;

// The cast matters because isspace is undefined for negative values, which a plain char above 127
// can have.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Digits only, so "-1" and "+1" fail. An empty word fails too, which is how a missing counter is
// told from a present one.
bool IsNumber(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The next word of `text` from *at on, skipping white space; empty at the end.
std::string NextWord(const std::string& text, std::size_t* at) {
  while (*at < text.size() && IsSpace(text[*at])) ++*at;
  const std::size_t start = *at;
  while (*at < text.size() && !IsSpace(text[*at])) ++*at;
  // At the end of the text start equals its size, which substr accepts and answers with an empty
  // string.
  return text.substr(start, *at - start);
}

// Reads the EPD operations after the position fields: an opcode, then
// operands (words or double-quoted strings), each operation ended by ';'
// (the last one may go without). Takes the operand of "id" as the name.
bool ReadOperations(const std::string& text, std::size_t at, std::string* name,
                    std::string* problem) {
  while (true) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size()) return true;
    const std::size_t opStart = at;
    while (at < text.size() && !IsSpace(text[at]) && text[at] != ';') ++at;
    const std::string opcode = text.substr(opStart, at - opStart);
    // White space is already skipped and text remains, so only a ';' standing where the opcode
    // belongs leads here, as in "bm e4;;".
    if (opcode.empty()) {
      *problem = "an EPD operation without its opcode";
      return false;
    }
    std::vector<std::string> operands;
    while (true) {
      while (at < text.size() && IsSpace(text[at])) ++at;
      if (at >= text.size() || text[at] == ';') break;
      if (text[at] == '"') {
        // Blanks and ';' inside the quotes belong to the operand; a backslash does not escape a
        // quote.
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string::npos) {
          *problem = "the EPD operation " + opcode + " has an unclosed string";
          return false;
        }
        operands.push_back(text.substr(at + 1, close - at - 1));
        at = close + 1;
      } else {
        const std::size_t start = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != ';') ++at;
        operands.push_back(text.substr(start, at - start));
      }
    }
    // The operand loop stops at a ';' or at the end of the text, and only the first has a
    // character to step over.
    if (at < text.size()) ++at;  // the ';'
    // Other opcodes are parsed and dropped. Without an id the caller's name stays as it was; with
    // several, the last one wins.
    if (opcode == "id") {
      if (operands.size() != 1 || operands[0].empty()) {
        *problem = "the EPD operation id needs one name";
        return false;
      }
      *name = operands[0];
    }
  }
}

std::string CsvSafe(std::string name) {
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  for (char& c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
    // replaced. A name such as a,b becomes a_b.
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return name;
}

}  // namespace

// Appends to *out without clearing it, so after a failure the positions of earlier lines are still
// there.
bool ReadPositionFile(const std::string& path, FenCheck check, std::vector<StudyPosition>* out,
                      std::string* problem) {
  std::ifstream in(path);
  if (!in) {
    *problem = "cannot read " + path;
    return false;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // getline leaves the '\r' of a CRLF line ending in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = 0;
    while (at < line.size() && IsSpace(line[at])) ++at;
    if (at == line.size() || line[at] == '#') continue;

    // Returns false so that a caller can write the message and leave in one statement.
    const auto refuse = [&](const std::string& why) {
      *problem = path + " line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    std::string fen;
    for (std::size_t i = 0; i < kPositionFields; ++i) {
      const std::string word = NextWord(line, &at);
      if (word.empty()) return refuse("fewer than four FEN fields");
      fen += (i == 0 ? "" : " ") + word;
    }
    // A FEN goes on with its two move counters; an EPD with operations.
    std::size_t afterCounters = at;
    // The look-ahead moves a copy, so `at` still stands behind the fourth field and ReadOperations
    // can read the same words again if they are not counters.
    const std::string halfmoves = NextWord(line, &afterCounters);
    const std::string fullmoves = NextWord(line, &afterCounters);
    // Stands as the name unless an id operation replaces it.
    std::string name = "line " + std::to_string(lineNumber);
    if (IsNumber(halfmoves) && IsNumber(fullmoves)) {
      fen += " " + halfmoves + " " + fullmoves;
      if (!NextWord(line, &afterCounters).empty()) {
        return refuse("more than the six fields of a FEN");
      }
    } else if (IsNumber(halfmoves) && fullmoves.empty()) {
      return refuse("a FEN with five fields");
    } else {
      std::string why;
      if (!ReadOperations(line, at, &name, &why)) return refuse(why);
    }
    std::string why;
    if (!check(fen, &why)) return refuse("cannot use the position (" + why + "): " + fen);
    out->push_back({CsvSafe(name), fen, 0, lineNumber, 0});
  }
  // A file of blank lines and comments alone is an error too.
  if (out->empty()) {
    *problem = path + " holds no position";
    return false;
  }
  return true;
}

}  // namespace quintar
