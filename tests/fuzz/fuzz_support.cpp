#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/commandloop.h"
#include "eval/evalparams.h"
#include "search/movelists.h"
#include "search/ordering.h"
#include "search/output.h"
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
extern "C" {
[[noreturn]] void __real_exit(int status);
void __real__ZN7quintar10RootSearchEaPNS_4MoveEPs(quintar::i8 depth, quintar::Move* best,
                                                  quintar::i16* score);
void __real__ZN7quintar22InitTranspositionTableEv();
void __real__ZN7quintar14ReadConfigFileEPKc(const char* name);
}

namespace quintar::fuzz {

int searchDepthCap = 2;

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
  ResetFrontEndState();
  ResetEvaluationState();
  keySeedOverride = kFuzzKeySeed;

  // The position and its stacks as the loader leaves them: all zero.
  std::memset(board, 0, sizeof board);
  std::memset(pieceList, 0, sizeof pieceList);
  std::memset(pieceCount, 0, sizeof pieceCount);
  std::memset(pieceIndex, 0, sizeof pieceIndex);
  std::memset(kingSquare, 0, sizeof kingSquare);
  sideToMove = kWhite;
  ply = recordLength = 0;
  lastToSquare = 0;
  std::memset(materialSum, 0, sizeof materialSum);
  std::memset(pstSum, 0, sizeof pstSum);
  std::memset(hashHistory, 0, sizeof hashHistory);
  std::memset(castlingHistory, 0, sizeof castlingHistory);
  std::memset(epSquareHistory, 0, sizeof epSquareHistory);
  std::memset(lastIrreversibleHistory, 0, sizeof lastIrreversibleHistory);
  std::memset(moveHistory, 0, sizeof moveHistory);
  std::memset(moveTextHistory, 0, sizeof moveTextHistory);

  // Tables built at the first "new".
  std::memset(knightTargets, 0, sizeof knightTargets);
  std::memset(bishopRays, 0, sizeof bishopRays);
  std::memset(rookRays, 0, sizeof rookRays);
  std::memset(pawnPushTargets, 0, sizeof pawnPushTargets);
  std::memset(pawnCaptureTargets, 0, sizeof pawnCaptureTargets);
  std::memset(squareToIndex64, 0, sizeof squareToIndex64);
  std::memset(index64ToSquare, 0, sizeof index64ToSquare);
  std::memset(kindToIndex, 0, sizeof kindToIndex);
  std::memset(indexToKind, 0, sizeof indexToKind);
  std::memset(promotionToIndex, 0, sizeof promotionToIndex);
  std::memset(indexToPromotionType, 0, sizeof indexToPromotionType);
  std::memset(pieceLetter, 0, sizeof pieceLetter);
  captureChar = '-';
  std::memset(historyTable, 0, sizeof historyTable);
  timesInCheck = 0;
  std::memset(checkers, 0, sizeof checkers);
  std::memset(pinDirection, 0, sizeof pinDirection);

  // Search counters and state.
  allocatedMoveLists = allocatedPathMoves = 0;
  generatorCalls = movesGenerated = 0;
  nodeCount = nodeCorrection = interiorNodes = leafNodes = quiesNodes = 0;
  illegalTtMoves = 0;
  startPly = 0;
  mateFound = 0;
  lastLoopSeconds = 0.0;
  searchStartMs = searchDeadline = 0;
  searchStartTime = 0.0;
  std::free(transpositionTable);
  transpositionTable = nullptr;
  transpo = ref = nrTtBits = twoLevelTable = ttValue = ttMove = timeStamp = useFlag = 0;
  ageLimit = 0;
  ttReads = ttHits = ttWrites = ttCollisions = 0;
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

void RunSession(const std::string& input) {
  ResetProcessState();
  // fmemopen refuses an empty buffer; an empty input is a closed stdin.
  std::string text = input;
  std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "r");
  if (stream == nullptr) std::abort();
  inputStream = stream;
  insideSession = true;
  if (setjmp(sessionExit) == 0) CommandLoop();
  insideSession = false;
  inputStream = stdin;
  std::fclose(stream);
  std::fflush(stdout);
  // Between searches no move list and no path node may be left.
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

void __wrap__ZN7quintar10RootSearchEaPNS_4MoveEPs(quintar::i8 depth, quintar::Move* best,
                                                  quintar::i16* score) {
  if (depth > quintar::fuzz::searchDepthCap) depth = static_cast<quintar::i8>(quintar::fuzz::searchDepthCap);
  __real__ZN7quintar10RootSearchEaPNS_4MoveEPs(depth, best, score);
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
