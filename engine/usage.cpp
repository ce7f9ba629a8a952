#include "engine/usage.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/startup.h"

namespace quintar {

namespace {

// Where an installed engine finds its settings file: share/quintar beside
// the bin folder that holds the binary. Empty when there is none (an
// engine run from its build folder).
std::string InstalledSettingsFolder() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(n));
  for (int up = 0; up < 2; ++up) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    path.erase(slash);
  }
  const std::string folder = path + "/share/quintar";
  return access((folder + "/quintar.ini").c_str(), R_OK) == 0 ? folder : "";
}

void PrintVersion() { std::printf("Quintar chess engine v%s\n", kVersionString); }

void PrintUsage() {
  const std::string installed = InstalledSettingsFolder();
  const char* folder = installed.empty() ? "<folder with quintar.ini>" : installed.c_str();
  std::printf("Usage: quintar [-hash-SIZE]\n");
  std::printf("       quintar --version | --help\n\n");
  std::printf("Quintar is a chess engine for xboard/WinBoard-compatible interfaces: the GUI\n");
  std::printf("starts it and talks to it over standard input and output in the xboard\n");
  std::printf("protocol. It has no board of its own.\n\n");
  std::printf("Options:\n");
  std::printf("  -hash-3, -hash-6, -hash-12, -hash-22, -hash-32, -hash-82, -hash-164\n");
  std::printf("              transposition table of 1.25, 2.5, 5, 20, 10 (the default),\n");
  std::printf("              80 or 160 MB (2^16 to 2^23 entries of 20 bytes); the option\n");
  std::printf("              also skips the argument after it and makes the engine\n");
  std::printf("              ignore the GUI's memory command\n");
  std::printf("  --version   print the version and exit\n");
  std::printf("  --help      print this text and exit\n");
  std::printf("All other arguments are ignored.\n\n");
  std::printf("Settings are read from quintar.ini in the working directory at every new\n");
  std::printf("game; without it the built-in defaults hold.\n");
  if (!installed.empty()) {
    std::printf("The installed copy, with every key and its default: %s/quintar.ini\n",
                installed.c_str());
  }
  std::printf("\nIn xboard: choose Quintar in Engine > Load Engine, or start\n");
  std::printf("  xboard -fcp quintar -fd %s\n", folder);
  std::printf("GUIs that read only plain coordinate moves (PyChess): *plain_moves 1\n");
  std::printf("in quintar.ini.\n");
  std::printf("\nMore in the manual page: man 6 quintar\n");
}

}  // namespace

bool AnswerInformationOption(int argc, char** argv) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    PrintVersion();
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    return true;
  }
  return false;
}

}  // namespace quintar
