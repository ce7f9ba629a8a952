// The configuration file quintar.ini.
#pragma once

#include "search/settings.h"

namespace quintar {

// The value of the most recent use_resign entry (any reading).
extern int lastUseResignValue;

// The values of this file's globals at process start.
void ResetConfigState();

void ReadConfigFile(const char* name);
void ApplyConfigKey(const char* key, const char* value);

}  // namespace quintar
