// The positions of a table study read from a file: one position a line, as
// FEN (four fields, or six with the move counters) or as EPD (the four
// position fields followed by operations such as  id "WAC.001"; ).
#pragma once

#include <string>
#include <vector>

namespace quintar {

struct StudyPosition {
  std::string name;  // the EPD id, else "line N"
  std::string fen;   // the position fields (and the counters of a FEN)
  int depth;         // filled in by the study
  int line;          // line in the file, 0 for the built-in positions
  // Positions of the list set up before this one (without a search), so
  // that it meets the evaluation state the bench leaves for it: 0 for the
  // positions of a file, the place in the list for the built-in ones.
  int replay;
};

// Checks that a FEN can be set up and searched; false with the reason.
using FenCheck = bool (*)(const std::string& fen, std::string* problem);

// Reads every position of the file; empty lines and lines that begin with
// '#' are passed over. Each position must pass `check`. The first line that
// cannot be used stops the reading: false, with the file, the line number
// and the reason in *problem. Commas and double quotes in a name become '_'
// (the name is a CSV field).
bool ReadPositionFile(const std::string& path, FenCheck check, std::vector<StudyPosition>* out,
                      std::string* problem);

}  // namespace quintar
