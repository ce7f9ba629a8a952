// The command loop fed the input as standard input, from process start.
// Inputs hold many games, so every search stops at depth 1 here; the
// edit-mode target searches to depth 2.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  quintar::fuzz::searchDepthCap = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quintar::fuzz::WriteConfigFile("");
  quintar::fuzz::RunSession(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
