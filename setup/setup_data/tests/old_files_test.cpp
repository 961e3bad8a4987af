// Invariant: an install or a removal deletes an earlier installation's files and the
// installation's shortcuts, and nothing else: read-only files stay as they are, and a
// folder is emptied as an installation's folder only when it is one (an existing, ordinary
// folder holding velmo.exe or our own uninstall.exe, not a root and not a system or
// profile folder or one above them), whatever the App Paths value says.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "frame/command_line_settings.h"
#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;
using FolderCheck = CSetupData::FolderCheck;

constexpr wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";
// Set for a copy of the test program started as a folder's uninstall.exe: the file it
// writes when that folder passes the guard.
constexpr wchar_t kRunningAsUninstaller[] = L"SDTEST_RUNNING_AS_UNINSTALLER";

// The uninstaller program, copied beside the test program by the build.
std::wstring OwnUninstaller() { return ProgramFolder() + L"own_uninstaller\\uninstall.exe"; }

class OldFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllUsersMode = 0;
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPathsKey);
  }
  void TearDown() override {
    setup_data::ResetStateForTesting();
    DeleteRegTree(HKEY_CURRENT_USER, kAppPathsKey);
  }

  // Runs the old-file list as the install and removal steps do.
  static void DeleteAllEntries() {
    const unsigned count = CSetupData::BuildDeleteFileList();
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(CSetupData::DeleteFileListEntry(i), 1);
    EXPECT_EQ(CSetupData::DeleteFileListEntry(count), 0);
  }

  // An earlier installation as the App Paths value names it.
  static void SetEarlierInstallation(const std::wstring& exe) {
    SetRegString(HKEY_CURRENT_USER, kAppPathsKey, L"", exe);
    setup_data::ResetStateForTesting();
    CSetupData::GetInstallDir();
  }
};

// Catches: a wrong entry, order or count, the Start-menu entries not standing twice, the
// list built twice.
TEST_F(OldFilesTest, DeleteFileListEntries) {
  const std::wstring programs = ShellFolder(CSIDL_PROGRAMS);
  const std::wstring user_desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring public_desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  const std::vector<std::wstring> shortcuts = {
      programs + L"\\Pelaro\\*.*", programs + L"\\Pelaro\\", programs + L"\\Pelaro.lnk",
      programs + L"\\Pelaro\\*.*", programs + L"\\Pelaro\\", programs + L"\\Pelaro.lnk",
      user_desktop + L"\\Pelaro.lnk", user_desktop + L"\\Pelaro.lnk",
      public_desktop + L"\\Pelaro.lnk"};

  EXPECT_EQ(CSetupData::BuildDeleteFileList(), 9u);
  EXPECT_EQ(CSetupData::GetDeleteFileList(), shortcuts);
  EXPECT_EQ(CSetupData::BuildDeleteFileList(), 9u);

  struct Case {
    const wchar_t* earlier;
    const wchar_t* current;
    const wchar_t* first_entry;
  };
  const Case cases[] = {
      {L"C:\\Old\\velmo\\", L"C:\\New\\velmo\\", L"C:\\Old\\velmo\\*.*"},
      {L"", L"C:\\New\\velmo\\", L"C:\\New\\velmo\\*.*"},
      {L"C:/Slashed/", L"", L"C:\\Slashed\\*.*"},
  };
  for (const Case& c : cases) {
    setup_data::ResetStateForTesting();
    setup_data::State().pre_inst_dir = c.earlier;
    setup_data::State().inst_dir = c.current;
    std::vector<std::wstring> expected = {c.first_entry};
    expected.insert(expected.end(), shortcuts.begin(), shortcuts.end());
    EXPECT_EQ(CSetupData::BuildDeleteFileList(), 10u);
    EXPECT_EQ(CSetupData::GetDeleteFileList(), expected);
  }
}

// Catches: entries below the current drive's root ("\Pelaro\*.*") when the Start-menu
// folder cannot be obtained; the other entries must stay.
TEST_F(OldFilesTest, UnresolvableStartMenuGivesNoEntries) {
  const wchar_t kUserShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const std::wstring programs = ShellFolder(CSIDL_PROGRAMS);
  SetRegString(HKEY_CURRENT_USER, kUserShellFolders, L"Programs", L"C:\\sdtest\\no-such-programs");
  setup_data::State().inst_dir = L"C:\\New\\velmo\\";
  const unsigned count = CSetupData::BuildDeleteFileList();
  SetRegString(HKEY_CURRENT_USER, kUserShellFolders, L"Programs", programs);

  const std::vector<std::wstring> expected = {
      L"C:\\New\\velmo\\*.*", ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Pelaro.lnk",
      ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Pelaro.lnk",
      ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Pelaro.lnk"};
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(CSetupData::GetDeleteFileList(), expected);
}

// Catches: the wrong reach of an entry's form ("\" removes only an empty folder, "\*" only
// the files directly inside, "\*.*" the whole contents but not the folder), read-only files
// or their folders removed, a missing file failing.
TEST_F(OldFilesTest, DeletePathRecursiveForms) {
  const std::wstring base = MakeScratchFolder(L"forms");
  auto tree = [&](const std::wstring& name) {
    const std::wstring root = base + name + L"\\";
    CreateFolders(root + L"sub\\deeper");
    WriteTextFile(root + L"a.txt");
    WriteTextFile(root + L"sub\\b.txt");
    WriteTextFile(root + L"sub\\deeper\\c.txt");
    return root;
  };
  const std::wstring empty = base + L"empty\\";
  CreateFolders(empty);
  const std::wstring full = tree(L"full");
  const std::wstring files = tree(L"files");
  const std::wstring all = tree(L"all");
  const std::wstring locked = tree(L"locked");
  SetFileAttributesW((locked + L"sub\\deeper\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(CSetupData::DeletePathRecursive(empty), 1);
  EXPECT_FALSE(PathExists(empty));
  CSetupData::DeletePathRecursive(full);
  EXPECT_TRUE(FileExists(full + L"a.txt"));

  CSetupData::DeletePathRecursive(files + L"*");
  EXPECT_FALSE(PathExists(files + L"a.txt"));
  EXPECT_TRUE(FileExists(files + L"sub\\b.txt"));

  CSetupData::DeletePathRecursive(L"C:/sdtest//" + all.substr(10) + L"*.*");
  EXPECT_TRUE(FolderExists(all));
  EXPECT_FALSE(PathExists(all + L"a.txt"));
  EXPECT_FALSE(PathExists(all + L"sub"));

  CSetupData::DeletePathRecursive(locked + L"*.*");
  EXPECT_TRUE(FileExists(locked + L"sub\\deeper\\c.txt"));
  EXPECT_FALSE(PathExists(locked + L"sub\\b.txt"));
  EXPECT_FALSE(PathExists(locked + L"a.txt"));

  EXPECT_EQ(CSetupData::DeletePathRecursive(base + L"no-such.lnk"), 1);
  EXPECT_TRUE(FolderExists(base + L"full"));
}

// Catches: an earlier installation's nested folders left behind or files outside it
// touched, read-only files removed, the shortcuts that an install made left behind.
TEST_F(OldFilesTest, EarlierInstallationAndShortcutsAreRemoved) {
  const std::wstring base = MakeScratchFolder(L"earlier");
  const std::wstring old = base + L"velmo\\";
  for (const wchar_t* file : {L"velmo.exe", L"uninstall.exe", L"resources\\app.asar",
                              L"resources\\nested\\deep\\x.dll", L"locales\\en-US.pak",
                              L"keep\\readonly.dat"}) {
    std::wstring path = old + file;
    CreateFolders(path.substr(0, path.rfind(L'\\')));
    WriteTextFile(path);
  }
  SetFileAttributesW((old + L"keep\\readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteTextFile(base + L"canary.txt");
  const std::wstring chosen = MakeScratchFolder(L"chosen");
  WriteTextFile(chosen + L"canary.txt");

  // The earlier installation made its shortcuts.
  setup_data::State().inst_dir = old;
  CSetupData::CreateLnkList();
  const std::wstring programs = ShellFolder(CSIDL_PROGRAMS);
  ASSERT_TRUE(FileExists(programs + L"\\Pelaro\\Pelaro.lnk"));

  SetEarlierInstallation(old + L"velmo.exe");
  CSetupData::ResolveInstallDir(chosen);
  DeleteAllEntries();

  EXPECT_TRUE(FolderExists(old));
  for (const wchar_t* gone : {L"velmo.exe", L"uninstall.exe", L"resources", L"locales"})
    EXPECT_FALSE(PathExists(old + gone)) << Utf8(gone);
  EXPECT_TRUE(FileExists(old + L"keep\\readonly.dat"));
  EXPECT_TRUE(FileExists(base + L"canary.txt"));
  EXPECT_TRUE(FileExists(chosen + L"canary.txt"));
  EXPECT_FALSE(PathExists(programs + L"\\Pelaro"));
  EXPECT_FALSE(PathExists(programs + L"\\Pelaro.lnk"));
  EXPECT_FALSE(PathExists(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Pelaro.lnk"));
}

// Catches: a reinstall into a folder that holds the client (no App Paths value) not emptied.
TEST_F(OldFilesTest, ChosenFolderWithTheClientIsEmptied) {
  const std::wstring chosen = MakeScratchFolder(L"reinstall") + L"velmo\\";
  CreateFolders(chosen + L"sub");
  WriteTextFile(chosen + L"velmo.exe");
  WriteTextFile(chosen + L"sub\\old.dll");
  CSetupData::GetInstallDir();
  CSetupData::ResolveInstallDir(chosen);
  ASSERT_EQ(CSetupData::GetInstDirValue(), chosen);
  DeleteAllEntries();
  EXPECT_FALSE(PathExists(chosen + L"velmo.exe"));
  EXPECT_FALSE(PathExists(chosen + L"sub"));
}

// Catches: the guard letting through a root, a system or profile folder (or one above
// them, or the same one written differently), a link, a missing folder or a folder that
// holds no client; or refusing a genuine installation.
TEST_F(OldFilesTest, GuardVerdicts) {
  const std::wstring profile = UserProfile();
  const std::wstring base = MakeScratchFolder(L"guard");
  CreateFolders(base + L"install");
  WriteTextFile(base + L"install\\velmo.exe");
  CreateFolders(base + L"uninstaller");
  ASSERT_TRUE(CopyFileW(OwnUninstaller().c_str(), (base + L"uninstaller\\uninstall.exe").c_str(), FALSE));
  // Other programs' uninstall.exe: a text file, and a program with someone else's version.
  CreateFolders(base + L"named-alike");
  WriteTextFile(base + L"named-alike\\uninstall.exe");
  CreateFolders(base + L"foreign-uninstaller");
  ASSERT_TRUE(CopyFileW((ShellFolder(CSIDL_SYSTEM) + L"\\notepad.exe").c_str(),
                        (base + L"foreign-uninstaller\\uninstall.exe").c_str(), FALSE));
  CreateFolders(base + L"other");
  WriteTextFile(base + L"other\\notes.txt");
  CreateFolders(base + L"nested\\deeper");
  WriteTextFile(base + L"nested\\deeper\\velmo.exe");
  CreateFolders(base + L"dir-named\\velmo.exe");
  // A client file does not make a user folder an install, nor does an uninstaller of ours.
  WriteTextFile(profile + L"\\Desktop\\velmo.exe");
  ASSERT_TRUE(CopyFileW(OwnUninstaller().c_str(), (profile + L"\\Downloads\\uninstall.exe").c_str(), FALSE));

  struct Case {
    std::wstring folder;
    FolderCheck verdict;
  };
  const Case cases[] = {
      {base + L"install\\", FolderCheck::kAllowed},
      {base + L"install", FolderCheck::kAllowed},
      {base + L"uninstaller\\", FolderCheck::kAllowed},
      {L"C:/sdtest//" + base.substr(10) + L"install/", FolderCheck::kAllowed},
      {L"", FolderCheck::kNotAbsolute},
      {L"velmo\\", FolderCheck::kNotAbsolute},
      {L"\\velmo\\", FolderCheck::kNotAbsolute},
      {L"C:velmo\\", FolderCheck::kNotAbsolute},
      {L"\\\\?\\C:\\sdtest\\", FolderCheck::kNotAbsolute},
      {L"C:\\", FolderCheck::kRoot},
      {L"c:/", FolderCheck::kRoot},
      {L"C:\\sdtest\\..\\", FolderCheck::kRoot},
      {L"\\\\server\\share\\", FolderCheck::kRoot},
      {L"C:\\windows\\", FolderCheck::kShellFolder},
      {L"C:\\WINDOWS\\system32", FolderCheck::kShellFolder},
      {L"C:\\sdtest\\..\\windows\\", FolderCheck::kShellFolder},
      {L"C:\\Program Files\\", FolderCheck::kShellFolder},
      {L"C:\\ProgramData\\", FolderCheck::kShellFolder},
      {L"C:\\users\\", FolderCheck::kShellFolder},
      {L"C:\\users\\Public\\", FolderCheck::kShellFolder},
      {profile + L"\\", FolderCheck::kShellFolder},
      {profile + L"\\Desktop\\", FolderCheck::kShellFolder},
      {profile + L"\\Documents\\", FolderCheck::kShellFolder},
      {profile + L"\\AppData\\", FolderCheck::kShellFolder},
      {profile + L"\\AppData\\Local\\", FolderCheck::kShellFolder},
      {profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\", FolderCheck::kShellFolder},
      {profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\", FolderCheck::kShellFolder},
      {profile + L"\\Downloads\\", FolderCheck::kShellFolder},
      {profile + L"\\Pictures\\", FolderCheck::kShellFolder},
      {profile + L"\\Music\\", FolderCheck::kShellFolder},
      {profile + L"\\Videos\\", FolderCheck::kShellFolder},
      {base + L"missing\\", FolderCheck::kMissing},
      {base + L"install\\velmo.exe", FolderCheck::kMissing},
      {base + L"other\\", FolderCheck::kNoClientFiles},
      {base + L"nested\\", FolderCheck::kNoClientFiles},
      {base + L"dir-named\\", FolderCheck::kNoClientFiles},
      {base + L"named-alike\\", FolderCheck::kNoClientFiles},
      {base + L"foreign-uninstaller\\", FolderCheck::kNoClientFiles},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSetupData::CheckInstallFolder(c.folder), c.verdict) << Utf8(c.folder);
  }
  DeleteFileW((profile + L"\\Desktop\\velmo.exe").c_str());
  DeleteFileW((profile + L"\\Downloads\\uninstall.exe").c_str());
}

// Catches: the folder of the running uninstaller refused because its file does not carry
// our version block, or any folder accepted because some program named uninstall.exe runs.
TEST_F(OldFilesTest, GuardAcceptsTheRunningUninstallersOwnFolder) {
  wchar_t verdict_file[MAX_PATH] = {};
  if (GetEnvironmentVariableW(kRunningAsUninstaller, verdict_file, MAX_PATH)) {
    // The copy below, running as uninstall.exe: its own folder is an installation.
    if (CSetupData::CheckInstallFolder(ProgramFolder()) == FolderCheck::kAllowed) WriteTextFile(verdict_file);
    return;
  }
  // A copy of this program (no version block of ours) as a folder's uninstall.exe.
  const std::wstring folder = MakeScratchFolder(L"running");
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(CopyFileW(self, (folder + L"uninstall.exe").c_str(), FALSE));
  EXPECT_EQ(CSetupData::CheckInstallFolder(folder), FolderCheck::kNoClientFiles);

  const std::wstring verdict = folder + L"allowed.txt";
  SetEnvironmentVariableW(kRunningAsUninstaller, verdict.c_str());
  std::wstring command = L"\"" + folder + L"uninstall.exe\" --gtest_filter=" +
                         L"OldFilesTest.GuardAcceptsTheRunningUninstallersOwnFolder";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &process);
  SetEnvironmentVariableW(kRunningAsUninstaller, nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(FileExists(verdict)) << "the running uninstaller's folder was refused";
}

// Catches: App Paths values that name a root, a user folder or someone else's folder
// getting that folder emptied; a refusal not logged.
TEST_F(OldFilesTest, GuardRefusesForeignFoldersFromAppPaths) {
  ConfigureTestLog();
  const std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring foreign = MakeScratchFolder(L"foreign");
  CreateFolders(foreign + L"photos");
  struct Case {
    std::wstring app_paths_value;
    std::vector<std::wstring> canaries;
    std::string reason;
  };
  const Case cases[] = {
      {L"C:\\velmo.exe", {L"C:\\sdtest-canary.txt", L"C:\\velmo.exe"}, "a drive or share root"},
      {desktop + L"\\velmo.exe", {desktop + L"\\canary.txt", desktop + L"\\velmo.exe"},
       "a system or user folder"},
      {foreign + L"velmo.exe", {foreign + L"canary.txt", foreign + L"photos\\p.jpg"},
       "holds no velmo.exe or own uninstall.exe"},
  };
  for (const Case& c : cases) {
    for (const std::wstring& canary : c.canaries) WriteTextFile(canary);
    SetEarlierInstallation(c.app_paths_value);

    const size_t mark = LogMark();
    const unsigned count = CSetupData::BuildDeleteFileList();
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(CSetupData::DeleteFileListEntry(0), 1);

    for (const std::wstring& canary : c.canaries) EXPECT_TRUE(FileExists(canary)) << Utf8(canary);
    const std::wstring folder = CSetupData::GetInstallDir();
    EXPECT_NE(LogSince(mark).find(" setup_data.cpp:536 LV_APP] skip emptying " + Utf8(folder) +
                                  ": " + c.reason + "\r\n"),
              std::string::npos)
        << LogSince(mark);
    for (const std::wstring& canary : c.canaries) DeleteFileW(canary.c_str());
  }
}

}  // namespace
