// The FEN reader of quintar-perft and quintar-bench. A FEN it accepts must
// give a position that reads back to itself and survives a shallow perft
// with its key and sums intact.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/fen.h"
#include "tools/perftcount.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintar;
  fuzz::ResetProcessState();
  const std::string fen(reinterpret_cast<const char*>(data), size);
  std::string problem;
  if (!SetupGameFen(fen, &problem)) {
    if (problem.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  const std::string written = PositionToFen();
  const HashKey key = hashHistory[ply];
  const i32 white = materialSum[kWhite], black = materialSum[kBlack];
  PerftCount(2);
  if (ply != 0 || hashHistory[0].low != key.low || hashHistory[0].high != key.high ||
      materialSum[kWhite] != white || materialSum[kBlack] != black || PositionToFen() != written) {
    __builtin_trap();
  }
  fuzz::ResetProcessState();
  if (!SetupGameFen(written, &problem) || PositionToFen() != written) __builtin_trap();
  return 0;
}
