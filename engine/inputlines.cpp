#include "engine/inputlines.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/console.h"

namespace quintar {

std::FILE* inputStream = stdin;

namespace {

constexpr int kMaxLineLength = kLineSize - 1;
// Lines kept while the engine thinks; more stay in the pipe until then.
constexpr int kMaxWaitingLines = 64;
constexpr int kRawSize = 4096;

// Bytes read but not yet cut into lines.
char raw[kRawSize];
int rawLength = 0;
// The rest of an over-long line is being skipped up to its newline.
bool skippingTail = false;
bool ended = false;

// Whole lines, oldest first, in a ring, and whether each held a NUL byte.
char waiting[kMaxWaitingLines][kLineSize];
bool waitingHasNul[kMaxWaitingLines];
int firstWaiting = 0;
int waitingCount = 0;

// The stream the buffers were filled from; another one starts afresh.
std::FILE* source = nullptr;

void StartAfreshOnNewStream() {
  if (source == inputStream) return;
  ResetInput();
  source = inputStream;
}

void QueueLine(const char* text, int length, bool withNewline) {
  const int index = (firstWaiting + waitingCount) % kMaxWaitingLines;
  waitingHasNul[index] = std::memchr(text, '\0', static_cast<std::size_t>(length)) != nullptr;
  char* slot = waiting[index];
  std::memcpy(slot, text, static_cast<std::size_t>(length));
  if (withNewline) slot[length++] = '\n';
  slot[length] = '\0';
  ++waitingCount;
}

void DropRawBytes(int count) {
  std::memmove(raw, raw + count, static_cast<std::size_t>(rawLength - count));
  rawLength -= count;
}

// Cuts the raw bytes into lines while there is room for them. A line that
// reaches 255 characters is queued with those and the rest of it, up to
// its newline, is dropped; at the end of input a last line without a
// newline counts as a line.
void CutLines() {
  while (waitingCount < kMaxWaitingLines && rawLength > 0) {
    const char* newline = static_cast<const char*>(std::memchr(raw, '\n', rawLength));
    if (skippingTail) {
      if (newline == nullptr) {
        rawLength = 0;
        return;
      }
      skippingTail = false;
      DropRawBytes(static_cast<int>(newline - raw) + 1);
      continue;
    }
    const int length = newline ? static_cast<int>(newline - raw) : rawLength;
    if (length >= kMaxLineLength) {
      QueueLine(raw, kMaxLineLength, false);
      if (newline) {
        DropRawBytes(length + 1);
      } else {
        skippingTail = true;
        rawLength = 0;
      }
    } else if (newline) {
      QueueLine(raw, length, true);
      DropRawBytes(length + 1);
    } else if (ended) {
      QueueLine(raw, length, false);
      rawLength = 0;
    } else {
      return;  // the rest of this line has not arrived yet
    }
  }
}

// Reads once into the raw bytes: from standard input by its descriptor
// (waiting for data only when `wait` is set), from any other stream as far
// as it goes without waiting.
void ReadMore(bool wait) {
  if (ended || rawLength == kRawSize) return;
  if (inputStream != stdin) {
    const std::size_t n = std::fread(raw + rawLength, 1, kRawSize - rawLength, inputStream);
    rawLength += static_cast<int>(n);
    if (n == 0) ended = true;
    return;
  }
  if (!wait) {
    pollfd fd{0, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return;
  }
  for (;;) {
    const ssize_t n = read(0, raw + rawLength, static_cast<std::size_t>(kRawSize - rawLength));
    if (n > 0) {
      rawLength += static_cast<int>(n);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    ended = true;
    return;
  }
}

}  // namespace

bool ReadInputLine(char* buffer) {
  StartAfreshOnNewStream();
  for (;;) {
    CutLines();
    if (waitingCount > 0) {
      const int taken = firstWaiting;
      firstWaiting = (firstWaiting + 1) % kMaxWaitingLines;
      --waitingCount;
      std::memcpy(buffer, waiting[taken], kLineSize);
      // A NUL would cut every word short of what was sent ("e2<NUL>e4"
      // read as "e2"): such a line is refused as a whole and read as empty.
      if (waitingHasNul[taken]) {
        Print("Error (NUL byte in input): line ignored\n");
        std::strcpy(buffer, "\n");
      }
      return true;
    }
    if (ended) {
      buffer[0] = '\0';
      return false;
    }
    ReadMore(true);
  }
}

int WaitingLineCount() {
  StartAfreshOnNewStream();
  CutLines();
  if (waitingCount < kMaxWaitingLines) {
    ReadMore(false);
    CutLines();
  }
  return waitingCount;
}

const char* WaitingLine(int index) { return waiting[(firstWaiting + index) % kMaxWaitingLines]; }

bool InputIsLive() {
  if (inputStream != stdin) return false;
  struct stat status {};
  return fstat(0, &status) != 0 || !S_ISREG(status.st_mode);
}

bool InputEnded() { return ended; }

void ResetInput() {
  rawLength = 0;
  skippingTail = false;
  ended = false;
  firstWaiting = 0;
  waitingCount = 0;
  source = inputStream;
}

}  // namespace quintar
