// MakeFolderPath creates every missing folder of a path (with either separator, with or
// without a trailing one) and refuses a path through a file; FolderExists tells folders
// from files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/util/file_util.h"

namespace {

std::wstring TempRoot() {
  wchar_t buffer[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, buffer);
  std::wstring root = std::wstring(buffer) + L"kit_file_util_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(root.c_str(), nullptr);
  return root;
}

TEST(MakeFolderPath, CreatesEveryMissingFolder) {
  const std::wstring root = TempRoot();
  struct Case {
    std::wstring path;
    std::wstring check;
  };
  const Case cases[] = {
      {root + L"\\a\\b\\c", root + L"\\a\\b\\c"},
      {root + L"\\d\\e\\", root + L"\\d\\e"},
      {root + L"/f/g", root + L"\\f\\g"},
      {root + L"\\h\\\\i", root + L"\\h\\i"},
      {root + L"\\目录\\子目录", root + L"\\目录\\子目录"},
      {root, root},  // existing already
  };
  for (const Case& c : cases) {
    // Fault: only the last folder created, a trailing separator or a doubled one refused.
    EXPECT_TRUE(nbase::MakeFolderPath(c.path)) << std::string(c.path.begin(), c.path.end());
    EXPECT_TRUE(nbase::FolderExists(c.check));
  }
}

TEST(MakeFolderPath, RefusesAPathThroughAFile) {
  const std::wstring root = TempRoot();
  const std::wstring file = root + L"\\plain.txt";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_FALSE(nbase::MakeFolderPath(file + L"\\below"));
  EXPECT_FALSE(nbase::MakeFolderPath(file));
  EXPECT_FALSE(nbase::FolderExists(file));
  EXPECT_FALSE(nbase::MakeFolderPath(L""));
}

}  // namespace
