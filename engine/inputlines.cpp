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

// The longest line kept whole (kLineSize - 1, or in long-line mode
// kLongLineSize - 1), and the room one more line may take in the store.
int maxLineLength = kLineSize - 1;
int LineRoom() { return maxLineLength + 1; }
// Raw bytes: more than the longest line, so that its newline is seen.
constexpr int kRawSize = kLongLineSize + 4096;
// Room of the reserve for the lines kept beyond the limits.
constexpr int kReservedBytes = kReservedLines * kLongLineSize;
constexpr int kLineRoom = kMaxWaitingLines + kReservedLines;
constexpr int kTextRoom = kMaxWaitingText + kReservedBytes;

// Bytes read but not yet cut into lines.
char raw[kRawSize];
int rawLength = 0;
// The rest of an over-long line is being skipped up to its newline.
bool skippingTail = false;
bool ended = false;

// The waiting lines, oldest first: their texts back to back in `text`
// (each ending in a NUL), where lines firstLine .. lineEnd - 1 start. Taking
// a line moves the start on; the live part is moved to the front when the
// end is reached, and all starts again at 0 whenever the queue is empty.
char text[kTextRoom];
int textStart = 0;
int textEnd = 0;
int lineStart[kLineRoom];
// A line that held a NUL byte (its text is kept as an empty line).
bool lineHasNul[kLineRoom];
int firstLine = 0;
int lineEnd = 0;
// Waiting lines, from the first, that NextUnexaminedLine has handed out
// since a line was last taken.
int examinedCount = 0;

// The line just cut from the raw bytes, before it is queued.
char cut[kLongLineSize];
bool cutHasNul = false;

// The stream the buffers were filled from; another one starts afresh.
std::FILE* source = nullptr;

void StartAfreshOnNewStream() {
  if (source == inputStream) return;
  ResetInput();
  source = inputStream;
}

// Moves the waiting lines to the front of the store.
void CompactQueue() {
  const int count = lineEnd - firstLine;
  std::memmove(text, text + textStart, static_cast<std::size_t>(textEnd - textStart));
  for (int i = 0; i < count; ++i) lineStart[i] = lineStart[firstLine + i] - textStart;
  std::memmove(lineHasNul, lineHasNul + firstLine, static_cast<std::size_t>(count));
  textEnd -= textStart;
  textStart = 0;
  firstLine = 0;
  lineEnd = count;
}

// True when one more line of `bytes` bytes stays within the limits, which
// the store then has room for at its end.
bool MakeRoom(int bytes, int lineLimit, int textLimit) {
  if (lineEnd == firstLine) textStart = textEnd = firstLine = lineEnd = 0;
  if (lineEnd - firstLine + 1 > lineLimit || textEnd - textStart + bytes > textLimit) return false;
  if (lineEnd + 1 > kLineRoom || textEnd + bytes > kTextRoom) CompactQueue();
  return true;
}

// Queues the cut line (room was made for it).
void QueueCutLine() {
  const int bytes = static_cast<int>(std::strlen(cut)) + 1;
  std::memcpy(text + textEnd, cut, static_cast<std::size_t>(bytes));
  lineStart[lineEnd] = textEnd;
  lineHasNul[lineEnd] = cutHasNul;
  textEnd += bytes;
  ++lineEnd;
}

// Copies a line into `cut`, with its newline when it had one. A line that
// holds a NUL byte is kept as an empty line and marked: it is refused when
// it is taken, and meanwhile no watch reads a command from it.
void StoreCut(const char* bytes, int length, bool withNewline) {
  cutHasNul = std::memchr(bytes, '\0', static_cast<std::size_t>(length)) != nullptr;
  if (cutHasNul) {
    std::strcpy(cut, "\n");
    return;
  }
  std::memcpy(cut, bytes, static_cast<std::size_t>(length));
  if (withNewline) cut[length++] = '\n';
  cut[length] = '\0';
}

void DropRawBytes(int count) {
  std::memmove(raw, raw + count, static_cast<std::size_t>(rawLength - count));
  rawLength -= count;
}

// Cuts the next whole line out of the raw bytes into `cut`; false when no
// whole line has arrived. A line that reaches 255 characters is kept with
// those and the rest of it, up to its newline, is dropped; an empty line
// is skipped, as it asks for nothing; at the end of input a last line
// without a newline counts as a line.
bool CutLine() {
  for (;;) {
    if (rawLength == 0) return false;
    const char* newline = static_cast<const char*>(std::memchr(raw, '\n', rawLength));
    if (skippingTail) {
      if (newline == nullptr) {
        rawLength = 0;
        return false;
      }
      skippingTail = false;
      DropRawBytes(static_cast<int>(newline - raw) + 1);
      continue;
    }
    const int length = newline ? static_cast<int>(newline - raw) : rawLength;
    if (length >= maxLineLength) {
      StoreCut(raw, maxLineLength, false);
      if (newline) {
        DropRawBytes(length + 1);
      } else {
        skippingTail = true;
        rawLength = 0;
      }
      return true;
    }
    if (newline && length == 0) {
      DropRawBytes(1);
      continue;
    }
    if (newline) {
      StoreCut(raw, length, true);
      DropRawBytes(length + 1);
      return true;
    }
    if (!ended) return false;  // the rest of this line has not arrived yet
    StoreCut(raw, length, false);
    rawLength = 0;
    return true;
  }
}

// Reads once into the raw bytes: from standard input by its descriptor
// (waiting for data only when `wait` is set), from any other stream as far
// as it goes without waiting. False when nothing was read.
bool ReadMore(bool wait) {
  if (ended || rawLength == kRawSize) return false;
  if (inputStream != stdin) {
    const std::size_t n = std::fread(raw + rawLength, 1, kRawSize - rawLength, inputStream);
    rawLength += static_cast<int>(n);
    if (n == 0) ended = true;
    return n > 0;
  }
  if (!wait) {
    pollfd fd{0, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return false;
  }
  for (;;) {
    const ssize_t n = read(0, raw + rawLength, static_cast<std::size_t>(kRawSize - rawLength));
    if (n > 0) {
      rawLength += static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    ended = true;
    return false;
  }
}

// Cuts the raw bytes into lines while the queue has room for them.
void CutLines() {
  while (MakeRoom(LineRoom(), kMaxWaitingLines, kMaxWaitingText) && CutLine()) QueueCutLine();
}

// Cuts the raw bytes into lines for the watch of a search: a line that ends
// the search is kept (in the reserve beyond the limits) and nothing after
// it is cut; a line that asks for nothing is forgotten; any other line
// beyond the limits is refused, and said so. True once a line that ends
// the search is waiting, or the reserve is full.
bool CutWatchedLines(LineTest endsSearch, LineTest asksNothing) {
  for (;;) {
    if (!MakeRoom(LineRoom(), kLineRoom, kTextRoom)) return true;
    if (!CutLine()) return false;
    if (!cutHasNul && endsSearch(cut)) {
      QueueCutLine();
      return true;
    }
    if (!cutHasNul && asksNothing != nullptr && asksNothing(cut)) continue;
    if (MakeRoom(LineRoom(), kMaxWaitingLines, kMaxWaitingText)) {
      QueueCutLine();
    } else {
      // No text of the line is repeated: a GUI reads words such as "time"
      // in an error line as a feature the engine lacks.
      Print("Error (too many lines waiting): a line was refused\n");
    }
  }
}

}  // namespace

bool ReadInputLine(char* buffer) {
  StartAfreshOnNewStream();
  for (;;) {
    CutLines();
    if (lineEnd > firstLine) {
      const int taken = firstLine++;
      textStart = lineEnd > firstLine ? lineStart[firstLine] : textEnd;
      examinedCount = 0;
      std::memcpy(buffer, text + lineStart[taken], std::strlen(text + lineStart[taken]) + 1);
      // A NUL would cut every word short of what was sent ("e2<NUL>e4"
      // read as "e2"): such a line is refused as a whole and read as empty.
      if (lineHasNul[taken]) Print("Error (NUL byte in input): line ignored\n");
      return true;
    }
    if (ended) {
      buffer[0] = '\0';
      return false;
    }
    ReadMore(true);
  }
}

void SetLongLines(bool on) { maxLineLength = (on ? kLongLineSize : kLineSize) - 1; }

// Only the first line is cut: the lines after it may be cut to another
// length once the line has chosen the protocol.
const char* PeekInputLine() {
  StartAfreshOnNewStream();
  for (;;) {
    if (lineEnd > firstLine) return text + lineStart[firstLine];
    if (MakeRoom(LineRoom(), kMaxWaitingLines, kMaxWaitingText) && CutLine()) {
      QueueCutLine();
      continue;
    }
    if (ended) return nullptr;
    ReadMore(true);
  }
}

// Reads what has arrived, as long as more keeps arriving, up to about
// twice what a pipe holds: a flood of lines cannot keep the search from
// going on, and a line behind a pipe-full is still seen at once. Nothing is
// read while the watch has waiting lines to look at.
void ReadArrivedLines(LineTest endsSearch, LineTest asksNothing) {
  StartAfreshOnNewStream();
  if (examinedCount < WaitingLineCount()) return;
  constexpr int kMostReads = 32;
  for (int reads = 0; reads < kMostReads; ++reads) {
    if (CutWatchedLines(endsSearch, asksNothing)) return;
    if (!ReadMore(false)) break;
  }
  CutWatchedLines(endsSearch, asksNothing);
}

const char* NextUnexaminedLine() {
  if (examinedCount >= lineEnd - firstLine) return nullptr;
  return WaitingLine(examinedCount++);
}

void EmptyLastExaminedLine() {
  if (examinedCount == 0) return;
  std::strcpy(text + lineStart[firstLine + examinedCount - 1], "\n");
}

int WaitingLineCount() { return lineEnd - firstLine; }

const char* WaitingLine(int index) { return text + lineStart[firstLine + index]; }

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
  textStart = textEnd = 0;
  firstLine = lineEnd = 0;
  examinedCount = 0;
  source = inputStream;
}

}  // namespace quintar
