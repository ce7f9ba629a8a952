/*
 * Parses FEN text into a local FenPosition and touches the shared board only once the text has
 * been accepted, so a refused FEN leaves the current position standing.
 */
#include "tools/fen.h"

#include "board/geometry.h"
#include "board/position.h"
#include "engine/startup.h"
#include "eval/evalparams.h"

namespace quintar {

namespace {

// The FEN's position on a fresh empty board.
void SetUp(const FenPosition& position) {
  PrepareEmptyBoard();
  PlaceFenPosition(position);
  ScalePieceSquareSources(position.count);
}

}  // namespace

void PrepareEmptyBoard() {
  ResetBoardForSetUp();
  BuildCodeTables();
}

bool SetupFromFen(const std::string& fen, std::string* problem) {
  FenPosition position;
  if (!ReadFen(fen, &position, problem)) return false;
  SetUp(position);
  return true;
}

bool SetupGameFen(const std::string& fen, std::string* problem) {
  FenPosition position;
  if (!ReadFen(fen, &position, problem)) return false;
  // Checked on the parsed position, before SetUp, because SetUp begins by resetting the board.
  const std::string why = UnreachableReason(position);
  if (!why.empty()) {
    if (problem != nullptr) *problem = why;
    return false;
  }
  SetUp(position);
  return true;
}

}  // namespace quintar
