#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "board/hashkeys.h"
#include "board/movelist.h"
#include "board/types.h"
#include "engine/commandloop.h"
#include "engine/config.h"
#include "engine/resetall.h"
#include "engine/uciloop.h"
#include "search/movelists.h"
#include "search/rootsearch.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

// The fuzz targets are linked with --wrap for four symbols, so that a
// session runs inside the fuzzer's process and fast:
//   exit                  -> leaves the session instead of the process
//   RootSearch            -> depth at most searchDepthCap
//   InitTranspositionTable-> at most kFuzzTableBits
//   ReadConfigFile        -> the fuzz directory's quintar.ini
// The engine's code itself is the same as in every other build.
//
// The wrapped names are mangled by hand: a change of signature must show
// here, not as a wrapper that no longer matches.
static_assert(std::is_same_v<decltype(&quintar::RootSearch),
                             bool (*)(quintar::i8, quintar::Move*, quintar::i16*)>);
static_assert(std::is_same_v<decltype(&quintar::InitTranspositionTable), void (*)()>);
static_assert(std::is_same_v<decltype(&quintar::ReadConfigFile), void (*)(const char*)>);

extern "C" {
[[noreturn]] void __real_exit(int status);
bool __real__ZN7quintar10RootSearchEaPNS_4MoveEPs(quintar::i8 depth, quintar::Move* best,
                                                  quintar::i16* score);
void __real__ZN7quintar22InitTranspositionTableEv();
void __real__ZN7quintar14ReadConfigFileEPKc(const char* name);
}

namespace quintar::fuzz {

int searchDepthCap = 2;
long long searchNodeCapForFuzz = 200000;

namespace {

constexpr long kFuzzKeySeed = 12345;

std::jmp_buf sessionExit;
bool insideSession = false;
std::string configPath;

void RemoveDirectory(const std::string& dir) {
  std::remove((dir + "/quintar.ini").c_str());
  rmdir(dir.c_str());
}

std::string& Directory() {
  static std::string dir;
  return dir;
}

void RemoveFuzzDirectory() { RemoveDirectory(Directory()); }

}  // namespace

void Initialize() {
  if (!Directory().empty()) return;
  if (std::getenv("QUINTAR_FUZZ_OUTPUT") == nullptr) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  } else {
    // Unbuffered, as in the engine, so a report follows the line before it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  char pattern[] = "/tmp/quintar-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  Directory() = pattern;
  configPath = Directory() + "/quintar.ini";
  std::atexit(RemoveFuzzDirectory);
}

void ResetProcessState() {
  ResetAllState();
  keySeedOverride = kFuzzKeySeed;
}

void WriteConfigFile(const std::string& text) {
  if (text.empty()) {
    std::remove(configPath.c_str());
    return;
  }
  std::FILE* file = std::fopen(configPath.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

namespace {

// The protocol the first line chooses, as at process start.
void RunProtocolLoop() {
  if (NextLineIsUci()) {
    RunUciSession();
  } else {
    CommandLoop();
  }
}

}  // namespace

void RunSession(const std::string& input) {
  ResetProcessState();
  // fmemopen refuses an empty buffer; an empty input is a closed stdin.
  std::string text = input;
  std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "r");
  if (stream == nullptr) std::abort();
  inputStream = stream;
  insideSession = true;
  if (setjmp(sessionExit) == 0) RunProtocolLoop();
  insideSession = false;
  inputStream = stdin;
  std::fclose(stream);
  std::fflush(stdout);
  // Between searches no move list and no path node may be left.
  if (allocatedMoveLists != 0 || allocatedPathMoves != 0) __builtin_trap();
}

void RunSessionOnStandardInput(int descriptor) {
  ResetProcessState();
  const int savedInput = dup(0);
  if (savedInput < 0 || dup2(descriptor, 0) < 0) std::abort();
  inputStream = stdin;
  insideSession = true;
  if (setjmp(sessionExit) == 0) RunProtocolLoop();
  insideSession = false;
  if (dup2(savedInput, 0) < 0) std::abort();
  close(savedInput);
  std::fflush(stdout);
  if (allocatedMoveLists != 0 || allocatedPathMoves != 0) __builtin_trap();
}

}  // namespace quintar::fuzz

extern "C" {

[[noreturn]] void __wrap_exit(int status) {
  if (quintar::fuzz::insideSession) {
    quintar::fuzz::insideSession = false;
    std::longjmp(quintar::fuzz::sessionExit, 1);
  }
  __real_exit(status);
}

bool __wrap__ZN7quintar10RootSearchEaPNS_4MoveEPs(quintar::i8 depth, quintar::Move* best,
                                                  quintar::i16* score) {
  if (depth > quintar::fuzz::searchDepthCap)
    depth = static_cast<quintar::i8>(quintar::fuzz::searchDepthCap);
  const long long cap = quintar::fuzz::searchNodeCapForFuzz;
  if (cap >= 0 && (quintar::searchNodeCap < 0 || quintar::searchNodeCap > cap)) {
    quintar::SetSearchNodeCap(cap);
  }
  return __real__ZN7quintar10RootSearchEaPNS_4MoveEPs(depth, best, score);
}

void __wrap__ZN7quintar22InitTranspositionTableEv() {
  using quintar::requestedTtBits;
  if (requestedTtBits == 0 || requestedTtBits > quintar::fuzz::kFuzzTableBits) {
    requestedTtBits = quintar::fuzz::kFuzzTableBits;
  }
  __real__ZN7quintar22InitTranspositionTableEv();
}

void __wrap__ZN7quintar14ReadConfigFileEPKc(const char*) {
  __real__ZN7quintar14ReadConfigFileEPKc(quintar::fuzz::configPath.c_str());
}

}  // extern "C"
