// Invariant: an install leaves its shortcuts where users look for them (the Start-menu
// folder "Pelaro" with the client and the uninstaller, a Start-menu shortcut, one desktop
// shortcut on the public desktop or else the user's), each pointing at the installed file,
// working in the install folder and showing the file's icon, whatever COM state the
// calling thread is in.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <thread>

#include "frame/command_line_settings.h"
#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace setup_data_test;

struct LinkFields {
  std::wstring target;
  std::wstring working_folder;
  std::wstring icon;
  int icon_index = -1;
};

// Reads a shortcut file back through the shell-link object.
bool ReadShortcut(const std::wstring& path, LinkFields* fields) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
      FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ))) {
    return false;
  }
  wchar_t buffer[MAX_PATH] = {};
  link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
  fields->target = buffer;
  buffer[0] = L'\0';
  link->GetWorkingDirectory(buffer, MAX_PATH);
  fields->working_folder = buffer;
  buffer[0] = L'\0';
  link->GetIconLocation(buffer, MAX_PATH, &fields->icon_index);
  fields->icon = buffer;
  return true;
}

void ExpectShortcut(const std::wstring& path, const std::wstring& target) {
  LinkFields fields;
  ASSERT_TRUE(ReadShortcut(path, &fields)) << Utf8(path);
  EXPECT_EQ(fields.target, target) << Utf8(path);
  EXPECT_EQ(fields.working_folder, target.substr(0, target.rfind(L'\\'))) << Utf8(path);
  EXPECT_EQ(fields.icon, target) << Utf8(path);
  EXPECT_EQ(fields.icon_index, 0) << Utf8(path);
}

class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    AllUsersMode = 0;
    setup_data::ResetStateForTesting();
    install_ = MakeScratchFolder(L"lnk") + L"velmo\\";
    CreateFolders(install_);
    WriteTextFile(install_ + L"velmo.exe");
    WriteTextFile(install_ + L"uninstall.exe");
    setup_data::State().inst_dir = install_;
  }
  void TearDown() override {
    AllUsersMode = 0;
    setup_data::ResetStateForTesting();
    CoUninitialize();
  }

  static void RemoveShortcuts(const std::wstring& programs, const std::wstring& desktop) {
    DeleteFileW((programs + L"\\Pelaro\\卸载Pelaro.lnk").c_str());
    DeleteFileW((programs + L"\\Pelaro\\Pelaro.lnk").c_str());
    RemoveDirectoryW((programs + L"\\Pelaro").c_str());
    DeleteFileW((programs + L"\\Pelaro.lnk").c_str());
    DeleteFileW((desktop + L"\\Pelaro.lnk").c_str());
  }

  std::wstring install_;
};

// Catches: a shortcut missing, in the wrong folder (Start menu of the wrong user, the
// user's desktop although the public one was written), with a wrong target, working folder
// or icon; a second run failing on existing files.
TEST_F(ShortcutsTest, CreateLnkListInBothModes) {
  ConfigureTestLog();
  const std::wstring user_desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring public_desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  for (int all_users : {0, 1}) {
    SCOPED_TRACE(all_users ? "with /A" : "without /A");
    AllUsersMode = all_users;
    setup_data::ResetStateForTesting();
    setup_data::State().inst_dir = install_;
    const std::wstring programs = ShellFolder(all_users ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);

    for (int run = 0; run < 2; ++run) {
      const size_t mark = LogMark();
      CSetupData::CreateLnkList();
      ExpectShortcut(programs + L"\\Pelaro\\卸载Pelaro.lnk", install_ + L"uninstall.exe");
      ExpectShortcut(programs + L"\\Pelaro\\Pelaro.lnk", install_ + L"velmo.exe");
      ExpectShortcut(programs + L"\\Pelaro.lnk", install_ + L"velmo.exe");
      ExpectShortcut(public_desktop + L"\\Pelaro.lnk", install_ + L"velmo.exe");
      EXPECT_FALSE(PathExists(user_desktop + L"\\Pelaro.lnk"));

      const std::string log = LogSince(mark);
      EXPECT_NE(log.find(" setup_data.cpp:452 LV_APP] CSetupData::CreateLnkList\r\n"), std::string::npos) << log;
      EXPECT_NE(log.find(" setup_data.cpp:459 LV_APP] CSetupData::CreateLnkList 1 public dir: " +
                         Utf8(public_desktop) + "\\\r\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find(":463 "), std::string::npos) << log;
    }
    RemoveShortcuts(programs, public_desktop);
  }
}

// Catches: no desktop shortcut when the public desktop cannot be written (the user's own
// desktop is the fallback), or a shortcut written to "\Pelaro.lnk" on the drive root.
TEST_F(ShortcutsTest, UserDesktopWhenPublicDesktopIsUnavailable) {
  ConfigureTestLog();
  const wchar_t kShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const std::wstring blocker = MakeScratchFolder(L"blocked") + L"file";
  WriteTextFile(blocker);
  const std::wstring public_desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Desktop", blocker + L"\\Desktop");

  const size_t mark = LogMark();
  CSetupData::CreateLnkList();
  SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Desktop", public_desktop);

  const std::wstring user_desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  ExpectShortcut(user_desktop + L"\\Pelaro.lnk", install_ + L"velmo.exe");
  EXPECT_FALSE(PathExists(L"C:\\Pelaro.lnk"));
  EXPECT_FALSE(PathExists(L"\\Pelaro.lnk"));
  const std::string log = LogSince(mark);
  EXPECT_NE(log.find(":459 LV_APP] CSetupData::CreateLnkList 0 public dir: "), std::string::npos) << log;
  EXPECT_NE(log.find(":463 LV_APP] CSetupData::CreateLnkList 1 cur dir: " + Utf8(user_desktop) + "\\\r\n"),
            std::string::npos)
      << log;
  RemoveShortcuts(ShellFolder(CSIDL_PROGRAMS), user_desktop);
}

// Catches: giving up when the thread already has COM (S_FALSE in its own apartment,
// RPC_E_CHANGED_MODE in the multithreaded one), or ending the caller's COM in either.
TEST_F(ShortcutsTest, CreateShortcutWhateverTheComState) {
  const std::wstring folder = MakeScratchFolder(L"com");
  const std::wstring target = install_ + L"velmo.exe";

  // This thread holds COM already (SetUp).
  EXPECT_TRUE(CSetupData::CreateShortcut(target, folder + L"sta.lnk", target));
  ExpectShortcut(folder + L"sta.lnk", target);
  ComPtr<IShellLinkW> still_usable;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&still_usable))));

  bool multithreaded = false;
  HRESULT mta_after = E_FAIL;
  bool plain = false;
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    multithreaded = CSetupData::CreateShortcut(target, folder + L"mta.lnk", target);
    // The caller's multithreaded apartment must still be there (no other thread holds it).
    ComPtr<IShellLinkW> link;
    mta_after = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));
    link.Reset();
    CoUninitialize();
    plain = CSetupData::CreateShortcut(target, folder + L"plain.lnk", L"");
  }).join();
  EXPECT_TRUE(multithreaded);
  EXPECT_EQ(mta_after, S_OK) << "the multithreaded apartment was ended";
  EXPECT_TRUE(plain);
  ExpectShortcut(folder + L"mta.lnk", target);
  LinkFields fields;
  ASSERT_TRUE(ReadShortcut(folder + L"plain.lnk", &fields));
  EXPECT_EQ(fields.icon, L"");

  // A shortcut whose folder does not exist is not saved.
  EXPECT_FALSE(CSetupData::CreateShortcut(target, folder + L"missing\\x.lnk", target));
}

}  // namespace
