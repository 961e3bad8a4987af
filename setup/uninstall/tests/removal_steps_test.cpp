// The removal's file stages: the removal list holds every file and folder of the install
// folder with each folder after its contents and the install folder last; the stages
// delete what they can, skip what they cannot, and report 90 * k / n and then
// 90 + 10 * i / m up to 100; the folder named by App Paths is emptied only when the
// deletion guard allows it, and nothing outside it is touched.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "removal_steps.h"
#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";

std::vector<int> RunStages() {
  std::vector<int> progress;
  RemoveInstalledFiles([&](int value) { progress.push_back(value); });
  return progress;
}

class RemovalStepsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ConfigureTestLog(); }
  void SetUp() override {
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPaths);
  }
  void TearDown() override { setup_data::ResetStateForTesting(); }
  static void PointAppPathsAt(const std::wstring& exe) { SetRegString(HKEY_CURRENT_USER, kAppPaths, L"", exe); }
};

// Faults: a folder listed before its contents (its removal would fail and leave it), a
// missing or doubled entry, the install folder not last, or entries from a folder whose
// search failed.
TEST_F(RemovalStepsTest, ListsEveryFolderAfterItsContentsAndTheRootLast) {
  const std::wstring root = MakeScratchFolder(L"list");
  for (const wchar_t* file : {L"a.txt", L"b.txt", L"sub\\c.txt", L"sub\\deeper\\d.txt", L"sub\\deeper\\e.txt"}) {
    CreateFolders((root + file).substr(0, (root + file).rfind(L'\\')));
    WriteTextFile(root + file);
  }
  CreateFolders(root + L"empty");

  std::vector<RemovalEntry> list;
  ListFolderForRemoval(root, &list);
  std::vector<std::wstring> paths;
  for (const RemovalEntry& entry : list) {
    paths.push_back(entry.path);
    EXPECT_EQ(entry.is_folder, entry.path.back() == L'\\') << Utf8(entry.path);
  }
  std::vector<std::wstring> expected = {root + L"a.txt", root + L"b.txt", root + L"sub\\c.txt",
                                        root + L"sub\\deeper\\d.txt", root + L"sub\\deeper\\e.txt",
                                        root + L"sub\\deeper\\", root + L"sub\\", root + L"empty\\", root};
  std::vector<std::wstring> sorted = paths;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.back(), root);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].back() != L'\\') continue;
    for (size_t j = i + 1; j < paths.size(); ++j)
      EXPECT_NE(paths[j].rfind(paths[i], 0), 0u) << Utf8(paths[j]) << " after its folder " << Utf8(paths[i]);
  }

  std::vector<RemovalEntry> none;
  ListFolderForRemoval(root + L"missing\\", &none);
  EXPECT_TRUE(none.empty());
}

// Faults: progress values off the two ranges or not ending at 100; a file in use stopping
// the removal or the progress; the shortcuts left; a file outside the folder touched.
TEST_F(RemovalStepsTest, EmptiesTheFolderExceptWhatIsInUseAndReachesOneHundred) {
  const std::wstring parent = MakeScratchFolder(L"install");
  const std::wstring dir = parent + L"velmo\\";
  CreateFolders(dir + L"resources");
  for (const wchar_t* file : {L"velmo.exe", L"uninstall.exe", L"a.dll", L"resources\\app.asar"})
    WriteTextFile(dir + file);
  WriteTextFile(parent + L"canary.txt");
  const std::wstring start_menu = ShellFolder(CSIDL_PROGRAMS) + L"\\";
  CreateFolders(start_menu + L"Pelaro");
  WriteTextFile(start_menu + L"Pelaro\\Pelaro.lnk");
  WriteTextFile(start_menu + L"Pelaro.lnk");
  PointAppPathsAt(dir + L"velmo.exe");
  nbase::win::ScopedFileHandle in_use(::CreateFileW((dir + L"uninstall.exe").c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(in_use.is_valid());

  const size_t mark = LogMark();
  const std::vector<int> progress = RunStages();

  // Six entries (four files, two folders), then the ten old-file entries.
  const std::vector<int> expected = {15, 30, 45, 60, 75, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(FileExists(dir + L"uninstall.exe"));
  EXPECT_FALSE(PathExists(dir + L"velmo.exe"));
  EXPECT_FALSE(PathExists(dir + L"a.dll"));
  EXPECT_FALSE(PathExists(dir + L"resources"));
  EXPECT_FALSE(PathExists(start_menu + L"Pelaro"));
  EXPECT_FALSE(PathExists(start_menu + L"Pelaro.lnk"));
  EXPECT_TRUE(FileExists(parent + L"canary.txt"));
  EXPECT_NE(LogSince(mark).find("uninstall_form.cpp:95 LV_APP] DelFile begin"), std::string::npos);
}

// Faults: an App Paths value that names a root, a folder without the client or its
// uninstaller, or no folder at all gets emptied (or its shortcuts stage runs on a guess).
TEST_F(RemovalStepsTest, RefusedOrMissingFoldersAreNotTouched) {
  const std::wstring stranger = MakeScratchFolder(L"stranger");
  WriteTextFile(stranger + L"canary.txt");
  WriteTextFile(L"C:\\canary_root.txt");
  const std::wstring start_menu_link = ShellFolder(CSIDL_PROGRAMS) + L"\\Pelaro.lnk";
  struct Case {
    const wchar_t* app_paths;  // null: no App Paths value
    bool logs_refusal;
  } cases[] = {
      {L"C:\\velmo.exe", true},
      {nullptr, false},
  };
  const std::wstring stranger_exe = stranger + L"velmo.exe";  // the folder holds no velmo.exe
  const std::wstring missing_exe = stranger + L"gone\\velmo.exe";
  std::vector<std::pair<std::wstring, bool>> table = {{stranger_exe, true}, {missing_exe, false}};
  for (const Case& c : cases) table.push_back({c.app_paths ? c.app_paths : L"", c.logs_refusal});

  for (const auto& [app_paths, logs_refusal] : table) {
    SCOPED_TRACE(Utf8(app_paths));
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPaths);
    if (!app_paths.empty()) PointAppPathsAt(app_paths);
    WriteTextFile(start_menu_link);
    const size_t mark = LogMark();
    EXPECT_TRUE(RunStages().empty());
    EXPECT_TRUE(FileExists(stranger + L"canary.txt"));
    EXPECT_TRUE(FileExists(L"C:\\canary_root.txt"));
    EXPECT_TRUE(FileExists(start_menu_link));
    EXPECT_EQ(LogSince(mark).find("skip emptying") != std::string::npos, logs_refusal);
  }
}

// Faults: the removal enters a directory link inside the install folder and empties the
// folder it points to. The fixture (links made on the Unix side, which Wine reports as
// directory reparse points) comes from link_fixture.sh.
TEST_F(RemovalStepsTest, LinksInsideTheFolderAreNotEntered) {
  wchar_t fixture[MAX_PATH] = {};
  if (!::GetEnvironmentVariableW(L"LINK_FIXTURE", fixture, MAX_PATH))
    GTEST_SKIP() << "needs the folder made by link_fixture.sh";
  const std::wstring root = std::wstring(fixture) + L"\\";
  const std::wstring dir = root + L"install\\velmo\\";
  PointAppPathsAt(dir + L"velmo.exe");

  std::vector<RemovalEntry> list;
  ListFolderForRemoval(dir, &list);
  const std::wstring link = dir + L"dirlink\\";
  bool link_listed = false;
  for (const RemovalEntry& entry : list) {
    if (entry.path == link) link_listed = entry.is_folder;
    else EXPECT_NE(entry.path.rfind(link, 0), 0u) << "entered the link: " << Utf8(entry.path);
  }
  EXPECT_TRUE(link_listed) << "the link itself goes as a folder entry";

  RunStages();
  EXPECT_FALSE(PathExists(dir + L"velmo.exe"));
  EXPECT_TRUE(FileExists(root + L"outside\\canary.txt"));
  EXPECT_TRUE(FileExists(root + L"outside\\inner\\deep.txt"));
}

}  // namespace
