// The settings a UCI client offers its user: their "option" lines, the
// "setoption" command, and the values set that way, which hold for the
// life of the process over those of quintar.ini.
#pragma once

namespace quintar {

// Reads quintar.ini of the working folder, if there is one, without a line,
// so that the option lines offer its values as the defaults.
void LoadUciOptionDefaults();

// One "option name ... type ..." line per setting, with the value set as
// its default once a "setoption" has set one.
void PrintUciOptions();

// "setoption name NAME [value VALUE]" (names in any case): the setting
// takes the value at once and at every new game. A name or value that
// does not fit is refused with an "info string" line.
void CommandSetOption(const char* line);

// Called by every new game's set-up: the values set, over the
// configuration file's (ApplyUciSettings, right after the file) and over
// the table's layout (ApplyUciTableLayout, right after the table is made).
// Nothing while no option has been set.
void ApplyUciSettings();
void ApplyUciTableLayout();

// No option set, as at process start.
void ResetUciOptionsState();

}  // namespace quintar
