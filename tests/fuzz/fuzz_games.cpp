// Several games in one process, as a GUI plays them through a pipe. The
// input holds a quintar.ini (up to the first NUL byte, when there is one)
// and then the games, one per part between blank lines: each becomes
// "new", its lines and "go", so every game reads the file again, replaces
// the table and searches at least once. The session reaches the engine
// through a pipe that is closed behind it, so the watches of the searches
// read ahead, meet the end of input and stop the searches as a dying GUI
// would have them stop.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

// A pipe holds this much without a reader (Linux's default is 64 KiB).
constexpr std::size_t kPipeRoom = 60000;

std::string GamesSession(const std::string& games) {
  std::string session = "xboard\nprotover 2\naccepted done\n";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = games.find("\n\n", start);
    session += "new\n" + games.substr(start, end - start) + "\ngo\n";
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return session;
}

}  // namespace

// Searches of depth 3 often run past the first look at the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quintar::fuzz::Initialize();
  quintar::fuzz::searchDepthCap = 3;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  quintar::fuzz::WriteConfigFile(nul == std::string::npos ? "" : input.substr(0, nul));
  const std::string session =
      GamesSession(nul == std::string::npos ? input : input.substr(nul + 1));
  if (session.size() > kPipeRoom) return 0;
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  if (write(ends[1], session.data(), session.size()) != static_cast<ssize_t>(session.size())) {
    std::abort();
  }
  close(ends[1]);
  quintar::fuzz::RunSessionOnStandardInput(ends[0]);
  close(ends[0]);
  return 0;
}
