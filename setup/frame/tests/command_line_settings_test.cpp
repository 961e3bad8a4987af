// The installer's switches: exactly /S or /s is silent; /A... (capital) is all users;
// /D... (capital) sets the folder from the fourth character on, the last one winning;
// everything else changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "base/util/command_line.h"
#include "frame/command_line_settings.h"

namespace {

struct Settings {
  bool silent;
  int all_users;
  std::wstring dir;
};

Settings Parse(const std::wstring& command_line) {
  SilentMode = false;
  AllUsersMode = 0;
  CommandLineInstallDir.clear();
  ParseCommandLineArgs(nbase::SplitCommandLine(command_line));
  return {SilentMode, AllUsersMode, CommandLineInstallDir};
}

// Faults: /S=1 or /SILENT taken as silent; a lower-case /a or /d honoured; the drive letter
// kept in /DC:\x; reading past the end of exactly "/D"; the first /D winning.
TEST(ParseCommandLine, TableOfCommandLinesAndTheirSettings) {
  struct Case {
    const wchar_t* line;
    Settings expected;
  } cases[] = {
      {L"setup.exe", {false, 0, L""}},
      {L"setup.exe /s", {true, 0, L""}},
      {L"setup.exe /S", {true, 0, L""}},
      {L"setup.exe /S=1", {false, 0, L""}},
      {L"setup.exe /SILENT", {false, 0, L""}},
      {L"setup.exe S /-S", {false, 0, L""}},
      {L"setup.exe /a", {false, 0, L""}},
      {L"setup.exe /A", {false, 1, L""}},
      {L"setup.exe /All", {false, 1, L""}},
      {L"setup.exe /d=C:\\x", {false, 0, L""}},
      {L"setup.exe /D=C:\\x", {false, 0, L"C:\\x"}},
      {L"setup.exe /DC:\\x", {false, 0, L":\\x"}},
      {L"setup.exe /D=", {false, 0, L""}},
      {L"setup.exe /D", {false, 0, L""}},
      {L"setup.exe /", {false, 0, L""}},
      {L"setup.exe /D=C:\\first /D=C:\\second", {false, 0, L"C:\\second"}},
      {L"setup.exe /D=C:\\first /D", {false, 0, L""}},
      {L"setup.exe \"/D=C:\\My Apps\" /S /All", {true, 1, L"C:\\My Apps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
    Settings got = Parse(c.line);
    EXPECT_EQ(got.silent, c.expected.silent);
    EXPECT_EQ(got.all_users, c.expected.all_users);
    EXPECT_EQ(got.dir, c.expected.dir);
  }
}

}  // namespace
