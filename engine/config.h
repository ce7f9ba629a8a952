// The configuration file quintar.ini.
#pragma once

namespace quintar {

extern int showHashStats;
// The value of the most recent use_resign entry (any reading).
extern int lastUseResignValue;

void ReadConfigFile(const char* name);
void ApplyConfigKey(const char* key, const char* value);

}  // namespace quintar
