// A UCI session: the input, with "uci" put in front of it, fed as standard
// input from process start. Every search stops at depth 1 here, as in the
// protocol target, and within 20,000 nodes whatever the options.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  quintar::fuzz::searchDepthCap = 1;
  quintar::fuzz::searchNodeCapForFuzz = 20000;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quintar::fuzz::WriteConfigFile("");
  quintar::fuzz::RunSession("uci\n" + std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
