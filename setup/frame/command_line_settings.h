// The installer's command-line settings. Written only by ParseCommandLine, on the main
// thread before any other thread starts; read-only afterwards from any thread.
//
//   /S or /s (nothing after)   SilentMode = true
//   /A... (capital A)          AllUsersMode = 1: Start menu and desktop of all users
//   /D?folder (capital D)      CommandLineInstallDir = the text from the 4th character on
//                              ("/D=C:\x" gives "C:\x"); a later /D replaces an earlier one
// Anything else is ignored, the program path included.
#pragma once

#include <string>
#include <vector>

extern bool SilentMode;
extern int AllUsersMode;
extern std::wstring CommandLineInstallDir;

// Reads the full command line of the process.
void ParseCommandLine();
// Applies the switches among `args` (as the kit's splitter gives them, program path first).
void ParseCommandLineArgs(const std::vector<std::wstring>& args);
