// The command loop fed the input as standard input, from process start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quintar::fuzz::WriteConfigFile("");
  quintar::fuzz::RunSession(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
