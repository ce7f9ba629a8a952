// Edit mode on the input's lines, then a short search of whatever they set
// up. The first byte chooses the frame: Black to move ("a2a3" first, as
// xboard sends it), and "go" or "analyze" after the set-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t frame = data[0];
  std::string session = "xboard\nprotover 2\nnew\nforce\n";
  if (frame & 1) session += "a2a3\n";
  session += "edit\n#\n";
  session.append(reinterpret_cast<const char*>(data + 1), size - 1);
  session += "\n.\n";
  session += (frame & 2) ? "analyze\nexit\n" : "sd 2\ngo\n";
  quintar::fuzz::WriteConfigFile("");
  quintar::fuzz::RunSession(session);
  return 0;
}
