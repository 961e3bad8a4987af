#include "frame/command_line_settings.h"

#include "base/util/command_line.h"
#include "base/util/string_util.h"

bool SilentMode = false;
int AllUsersMode = 0;
std::wstring CommandLineInstallDir;

void ParseCommandLineArgs(const std::vector<std::wstring>& args) {
  for (const std::wstring& arg : args) {
    if (arg.size() < 2 || arg[0] != L'/') continue;
    const std::wstring rest = arg.substr(1);
    if (nbase::EqualsIgnoreCaseAscii(rest, L"S")) {
      SilentMode = true;
    } else if (rest[0] == L'A') {
      AllUsersMode = 1;
    } else if (rest[0] == L'D') {
      // The folder starts behind "/D=" whatever the third character is; "/D" alone has
      // no folder text at all.
      CommandLineInstallDir = arg.size() > 3 ? arg.substr(3) : std::wstring();
    }
  }
}

void ParseCommandLine() { ParseCommandLineArgs(nbase::ProcessCommandLineArgs()); }
