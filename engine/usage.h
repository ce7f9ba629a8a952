// The two information options of the command line: --version and --help.
#pragma once

namespace quintar {

// When the first argument is "--version" or "--help", prints the version
// line or the usage text and returns true: the engine then ends with status
// 0 without starting. Any other command line returns false and prints
// nothing; a GUI passes neither option.
bool AnswerInformationOption(int argc, char** argv);

}  // namespace quintar
