// A running engine binary connected through pipes, for tests that talk to
// it line by line the way a GUI does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace quintar::test {

struct EngineProcess {
  pid_t pid = -1;
  int toEngine = -1;    // the engine's standard input
  int fromEngine = -1;  // the engine's standard output
  std::string pending;  // read but not yet taken as lines
  std::string transcript;
};

// Starts the engine binary in `workdir` with the key seed fixed.
inline EngineProcess StartEngine(const std::string& binary, const std::string& workdir,
                                 const std::vector<std::string>& args = {}) {
  int input[2], output[2];
  EngineProcess p;
  // Close-on-exec: no other child keeps these ends open.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(input[0], 0);
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(input[0]);
    close(input[1]);
    close(output[0]);
    close(output[1]);
    if (chdir(workdir.c_str()) != 0) _exit(127);
    setenv("QUINTAR_KEY_SEED", "12345", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  p.toEngine = input[1];
  p.fromEngine = output[0];
  return p;
}

inline void Send(EngineProcess& p, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(p.toEngine, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

using Clock = std::chrono::steady_clock;

// Milliseconds since `start`, for the loose guards of the tests.
inline int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Reads until the output read so far ends with `marker` somewhere (true),
// or until end of output or the time limit in milliseconds (false). The
// limit only guards against a hanging engine; no result depends on it.
inline bool ReadUntil(EngineProcess& p, const std::string& marker, int limitMs = 20000) {
  while (p.pending.find(marker) == std::string::npos) {
    pollfd fd{p.fromEngine, POLLIN, 0};
    if (poll(&fd, 1, limitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(p.fromEngine, buffer, sizeof buffer);
    if (n <= 0) return false;
    p.pending.append(buffer, static_cast<std::size_t>(n));
    p.transcript.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until `marker` has come (true), or until the end of output or
// `limitMs` milliseconds in all have passed (false), however much else the
// engine writes meanwhile.
inline bool ReadUntilWithin(EngineProcess& p, const std::string& marker, int limitMs) {
  const Clock::time_point start = Clock::now();
  while (p.pending.find(marker) == std::string::npos) {
    const int left = limitMs - MillisecondsSince(start);
    if (left <= 0) return false;
    pollfd fd{p.fromEngine, POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(p.fromEngine, buffer, sizeof buffer);
    if (n <= 0) return false;
    p.pending.append(buffer, static_cast<std::size_t>(n));
    p.transcript.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Takes the next complete line of output (without its newline); false at
// end of output.
inline bool NextLine(EngineProcess& p, std::string* line) {
  if (!ReadUntil(p, "\n")) return false;
  const std::size_t end = p.pending.find('\n');
  *line = p.pending.substr(0, end);
  p.pending.erase(0, end + 1);
  return true;
}

// Closes the engine's input, reads the rest of its output and waits for it;
// returns the exit status (-1 when it did not exit normally).
inline int FinishEngine(EngineProcess& p) {
  if (p.toEngine >= 0) close(p.toEngine);
  p.toEngine = -1;
  while (ReadUntil(p, std::string(1, '\0'))) {
  }
  close(p.fromEngine);
  int status = 0;
  waitpid(p.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quintar::test
