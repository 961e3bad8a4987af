#include "base/util/command_line.h"

#include <windows.h>

namespace nbase {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line) {
  std::vector<std::wstring> args;
  const wchar_t* s = command_line.c_str();
  if (!*s) return args;

  // The program path.
  std::wstring program;
  if (*s == L'"') {
    ++s;
    while (*s && *s != L'"') program += *s++;
    if (*s == L'"') ++s;
  } else {
    while (*s && !IsBlank(*s)) program += *s++;
  }
  args.push_back(program);

  while (IsBlank(*s)) ++s;
  while (*s) {
    std::wstring arg;
    int quote_count = 0;  // odd: inside a quoted part
    size_t backslashes = 0;
    while (*s && (!IsBlank(*s) || (quote_count & 1))) {
      if (*s == L'\\') {
        arg += *s++;
        ++backslashes;
        continue;
      }
      if (*s != L'"') {
        arg += *s++;
        backslashes = 0;
        continue;
      }
      // A quote after `backslashes` backslashes.
      arg.resize(arg.size() - backslashes / 2);
      if (backslashes & 1)
        arg.back() = L'"';  // the odd backslash becomes the literal quote
      else
        ++quote_count;
      ++s;
      backslashes = 0;
      // Further quotes straight after: every third one counting the ones seen is literal.
      while (*s == L'"') {
        if (++quote_count == 3) {
          arg += L'"';
          quote_count = 0;
        }
        ++s;
      }
      if (quote_count == 2) quote_count = 0;
    }
    args.push_back(arg);
    while (IsBlank(*s)) ++s;
  }
  return args;
}

std::vector<std::wstring> ProcessCommandLineArgs() {
  const wchar_t* line = ::GetCommandLineW();
  return SplitCommandLine(line ? line : L"");
}

}  // namespace nbase
