// The command-line splitter gives the arguments Windows' own CommandLineToArgvW gives,
// program path included.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/util/command_line.h"
#include "base/win/scoped_handle.h"

namespace {

using Args = std::vector<std::wstring>;

// Fault: quotes, backslashes, blanks or the program path are split differently from the
// rules every Windows program uses.
TEST(SplitCommandLine, TableOfCommandLines) {
  struct Case {
    const wchar_t* line;
    Args args;
  } cases[] = {
      {L"setup.exe", {L"setup.exe"}},
      {L"setup.exe /S /D=C:\\Apps", {L"setup.exe", L"/S", L"/D=C:\\Apps"}},
      {L"\"C:\\Program Files\\v\\setup.exe\" /S", {L"C:\\Program Files\\v\\setup.exe", L"/S"}},
      {L"\"C:\\dir\\\"x /a", {L"C:\\dir\\", L"x", L"/a"}},
      {L"a.exe \"/D=C:\\My Apps\\\"", {L"a.exe", L"/D=C:\\My Apps\""}},
      {L"a.exe \"/D=C:\\My Apps\\\\\"", {L"a.exe", L"/D=C:\\My Apps\\"}},
      {L"a.exe  \t x\\\\y  \"\" z ", {L"a.exe", L"x\\\\y", L"", L"z"}},
      {L"a.exe a\\\\\\\"b c", {L"a.exe", L"a\\\"b", L"c"}},
      {L"a.exe \"a\"\"b\" c", {L"a.exe", L"a\"b c"}},
      {L"a.exe \"\"\"x\"\"\" y", {L"a.exe", L"\"x\"", L"y"}},
      {L"a.exe /D", {L"a.exe", L"/D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
    EXPECT_EQ(nbase::SplitCommandLine(c.line), c.args);
  }
}

// Fault: our splitter drifts from the system's on odd quoting (checked against the real
// CommandLineToArgvW of this platform).
TEST(SplitCommandLine, AgreesWithCommandLineToArgvW) {
  const wchar_t* lines[] = {
      L"p.exe \"a b\" c\\\"d \\\\\"e f\" g", L"\"p q.exe\"x y", L"p.exe \"\"\"\"\"\" \"\"\"\"",
      L"p.exe a\\b\\\\ \"c\\\\\" d\\\\\\\"", L"p.exe \t\"unterminated", L"p.exe a\"\"\"b c",
  };
  for (const wchar_t* line : lines) {
    SCOPED_TRACE(std::string(line, line + wcslen(line)));
    int count = 0;
    wchar_t** raw = ::CommandLineToArgvW(line, &count);
    ASSERT_NE(raw, nullptr);
    nbase::win::ScopedLocal owner(raw);
    Args expected(raw, raw + count);
    EXPECT_EQ(nbase::SplitCommandLine(line), expected);
  }
}

TEST(ProcessCommandLineArgs, StartsWithTheProgramPath) {
  Args args = nbase::ProcessCommandLineArgs();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find(L"kit_base_tests"), std::wstring::npos);
}

}  // namespace
