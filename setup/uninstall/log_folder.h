// Where the uninstaller keeps its log: "vuz_oruzu_zad.txt" in the user's local
// application-data folder (the install folder is being emptied, so the log cannot lie
// beside the executable as the installer's does). Main thread, at start-up (the folder is
// the setup data model's, which carries no lock).
#pragma once

#include <string>

// The local application-data folder with a trailing backslash, created with every missing
// parent when it does not exist; "" when the system names no such folder.
std::wstring GetLogFolder();

// GetLogFolder() followed by "vuz_oruzu_zad.txt".
std::wstring GetLogFilePath();
