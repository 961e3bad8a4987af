#include "uninstall_command_line.h"

#include "base/util/command_line.h"
#include "base/util/string_util.h"

bool HasUninstallSwitch(const std::vector<std::wstring>& args) {
  for (const std::wstring& arg : args) {
    if (!arg.empty() && arg[0] == L'/' && nbase::EqualsIgnoreCaseAscii(arg.substr(1), L"zaz-erudaz=true"))
      return true;
  }
  return false;
}

bool ParseUninstallCommandLine() { return HasUninstallSwitch(nbase::ProcessCommandLineArgs()); }
