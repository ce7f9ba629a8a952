// The input as quintar.ini, then a short game at depth 1: the reading at "new", the
// settings in the engine's moves, and the second reading at the next "new".
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

// White's moves of a short game in which the engine, playing Black,
// castles and trades (so the castling incentive and the piece values all
// take part), then a new game that reads the file again.
constexpr const char* kGame =
    "xboard\nprotover 2\nnew\npost\nlevel 40 5 0\ntime 30000\notim 30000\nsd 1\n"
    "e2e4\ng1f3\nf1c4\ne1g1\nd2d4\nd4e5\nnew\nsd 1\nwhite\ngo\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input still gives a file (one empty line).
  quintar::fuzz::WriteConfigFile(
      size == 0 ? std::string("\n") : std::string(reinterpret_cast<const char*>(data), size));
  quintar::fuzz::RunSession(kGame);
  return 0;
}
