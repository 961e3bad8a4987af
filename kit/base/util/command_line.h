// Splits a Windows command line into arguments by the rules of CommandLineToArgvW:
// - the first argument (the program path) ends at the first blank or tab, or, when it
//   starts with a double quote, at the next double quote; backslashes are plain there;
// - elsewhere blanks and tabs separate arguments outside double quotes; 2n backslashes
//   before a quote give n backslashes and the quote opens or closes a quoted part; 2n+1
//   give n backslashes and a literal quote; other backslashes are plain; inside quotes,
//   a quote right after a closing quote pair is a literal quote.
// Any thread.
#pragma once

#include <string>
#include <vector>

namespace nbase {

std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line);
// The process's full command line (GetCommandLineW), program path included, split.
std::vector<std::wstring> ProcessCommandLineArgs();

}  // namespace nbase
