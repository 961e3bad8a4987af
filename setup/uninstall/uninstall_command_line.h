// The uninstaller's command line. Its only switch, "/zaz-erudaz=true" (any letter case),
// is accepted and changes nothing; every other argument is ignored. Any thread.
#pragma once

#include <string>
#include <vector>

// Whether `args` (program path first) hold the switch.
bool HasUninstallSwitch(const std::vector<std::wstring>& args);

// Reads the process's command line with the kit's splitter; returns HasUninstallSwitch.
bool ParseUninstallCommandLine();
