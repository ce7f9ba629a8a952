/*
 * Answers the command line's information options by printing to the console.
 * AnswerInformationOption looks at the first argument alone and hands over to the version or the
 * usage printer. The usage text depends on the installation: the path of the running binary leads
 * to the settings folder, which is named if it is found, with a placeholder in its stead
 * otherwise.
 */
#include "engine/usage.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/console.h"
#include "engine/startup.h"

namespace quintar {

namespace {

// Where an installed engine finds its settings file: share/quintar beside
// the bin folder that holds the binary. Empty when there is none (an
// engine run from its build folder).
std::string InstalledSettingsFolder() {
  char exe[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length. An
  // error or an empty result counts as not installed.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(n));
  // The first cut takes off the binary's name, the second its folder: /usr/bin/quintar becomes
  // /usr/bin, then /usr, which gives /usr/share/quintar.
  for (int up = 0; up < 2; ++up) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    path.erase(slash);
  }
  const std::string folder = path + "/share/quintar";
  // A folder whose quintar.ini is absent or unreadable is not reported.
  return access((folder + "/quintar.ini").c_str(), R_OK) == 0 ? folder : "";
}

void PrintVersion() { Print("Quintar chess engine v%s\n", kVersionString); }

void PrintUsage() {
  const std::string installed = InstalledSettingsFolder();
  // May point into installed, which must therefore outlive the last Print that uses folder.
  const char* folder = installed.empty() ? "<folder with quintar.ini>" : installed.c_str();
  Print("Usage: quintar [-hash-SIZE]\n");
  Print("       quintar --version | --help\n\n");
  Print("Quintar is a chess engine for xboard/WinBoard-compatible interfaces: the GUI\n");
  Print("starts it and talks to it over standard input and output in the xboard\n");
  Print("protocol. It has no board of its own.\n\n");
  Print("Options:\n");
  Print("  -hash-3, -hash-6, -hash-12, -hash-22, -hash-32, -hash-82, -hash-164\n");
  Print("              transposition table of 1.25, 2.5, 5, 20, 10 (the default),\n");
  Print("              80 or 160 MB (2^16 to 2^23 entries of 20 bytes); the option\n");
  Print("              also skips the argument after it and makes the engine\n");
  Print("              ignore the GUI's memory command\n");
  Print("  --version   print the version and exit\n");
  Print("  --help      print this text and exit\n");
  Print("All other arguments are ignored.\n\n");
  Print("Settings are read from quintar.ini in the working directory at every new\n");
  Print("game; without it the built-in defaults hold.\n");
  if (!installed.empty()) {
    Print("The installed copy, with every key and its default: %s/quintar.ini\n",
          installed.c_str());
  }
  Print("\nIn xboard: choose quintar in Engine > Load New 1st Engine, or start\n");
  Print("  xboard -fcp quintar -fd %s\n", folder);
  Print("Moves and thinking lines are in the protocol's plain forms (g1f3, scores in\n");
  Print("centipawns); *plain_moves 0 in quintar.ini writes the engine's own texts.\n");
  Print("\nMore in the manual page: man 6 quintar\n");
}

}  // namespace

bool AnswerInformationOption(int argc, char** argv) {
  // Without this test argv[1] could be null, which strcmp does not accept.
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
