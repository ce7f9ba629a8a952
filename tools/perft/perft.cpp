// quintar-perft: counts the leaf nodes of the legal move tree of a FEN
// position with the engine's own board code.
//
//   quintar-perft [--divide] "<FEN>" DEPTH
//   quintar-perft --help
//
// Prints the count alone on its last line; with --divide first one line per
// root move ("e2e4: 20"). A FEN it cannot read, or one that no game can
// reach: one line that says why, exit status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/console.h"
#include "board/coordinatemove.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/movelists.h"
#include "tools/fen.h"

namespace {

constexpr long kMaxDepth = 20;

// The leaves below the current position: the last ply is only counted
// (CountLegalMoves), not generated and made. From the second ply on, every
// check comes from the last move, as the position before it was legal and
// the move too.
std::uint64_t CountLeaves(int depth) {
  using namespace quintar;
  if (depth <= 0) return 1;
  const bool checksFromLastMove = ply >= 2;
  if (depth == 1) return static_cast<std::uint64_t>(CountLegalMoves(checksFromLastMove));
  Move* list = nullptr;
  u8 count = 0;
  GenerateMoves(&list, &count);
  if (count == 0) return 0;
  std::uint64_t nodes = 0;
  for (int i = 0; i < count; ++i) {
    MakeMove(list[i]);
    nodes += CountLeaves(depth - 1);
    UnmakeSearchMove();
  }
  FreeMoveList(list);
  return nodes;
}

void PrintUsage() {
  std::printf("Usage: quintar-perft [--divide] \"<FEN>\" DEPTH\n");
  std::printf("       quintar-perft --help\n\n");
  std::printf("Counts the leaf nodes of the legal move tree of a position to DEPTH plies\n");
  std::printf("(0 to %ld) with the engine's own board code and prints the count.\n\n", kMaxDepth);
  std::printf("  FEN         the position: placement, side to move, castling rights and\n");
  std::printf("              en-passant square; the move counters may follow. One\n");
  std::printf("              argument, so quoted in a shell.\n");
  std::printf("  DEPTH       plies to count, 0 to %ld\n", kMaxDepth);
  std::printf("  --divide    first one line per root move with its count (e2e4: 20),\n");
  std::printf("              each as soon as it is counted\n");
  std::printf("  --help, -h  print this text and exit\n\n");
  std::printf("Exit status 0 with the count; 2 for wrong arguments or a FEN that cannot be\n");
  std::printf("read or that no game can reach.\n");
  std::printf(
      "Example: quintar-perft \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\" 5\n");
}

int Usage() {
  std::printf(
      "usage: quintar-perft [--divide] \"<FEN>\" DEPTH (quintar-perft --help tells more)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quintar;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage();
    return 0;
  }
  int arg = 1;
  bool divide = false;
  if (arg < argc && std::strcmp(argv[arg], "--divide") == 0) {
    divide = true;
    ++arg;
  }
  if (argc - arg != 2) return Usage();
  const std::string fen = argv[arg];
  char* end = nullptr;
  const long depth = std::strtol(argv[arg + 1], &end, 10);
  if (end == argv[arg + 1] || *end != '\0' || depth < 0 || depth > kMaxDepth) return Usage();

  // Keys do not change counts; a fixed seed keeps runs identical.
  SetKeySeed(1);
  // The set-up prints the blank line of every piece-square recomputation;
  // keep the tool's output to the counts.
  SetOutputEnabled(false);
  std::string problem;
  const bool ok = SetupGameFen(fen, &problem);
  SetOutputEnabled(true);
  if (!ok) {
    std::printf("quintar-perft: cannot use FEN (%s): %s\n", problem.c_str(), fen.c_str());
    return 2;
  }

  std::uint64_t total = 0;
  if (divide && depth > 0) {
    Move* list = nullptr;
    u8 count = 0;
    GenerateMoves(&list, &count);
    for (int i = 0; i < count; ++i) {
      MakeMove(list[i]);
      const std::uint64_t n = CountLeaves(static_cast<int>(depth) - 1);
      UnmakeMove();
      char text[kCoordinateMoveSize];
      FormatCoordinateMove(list[i], text);
      // Flushed at once, so that a long count shows its progress in a pipe.
      std::printf("%s: %llu\n", text, static_cast<unsigned long long>(n));
      std::fflush(stdout);
      total += n;
    }
    if (count > 0) FreeMoveList(list);
  } else {
    total = CountLeaves(static_cast<int>(depth));
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
