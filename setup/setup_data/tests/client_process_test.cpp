// Invariant: the client counts as running only under its exact name "velmo.exe"; ending it
// ends every process of the kill list (and nothing else) through the system's own
// command processor and taskkill, never ones found in the current folder; the installed
// client starts from the install folder with its quoted path first on its command line,
// as the desktop shell's user when there is a shell, else through the shell.
//
// The processes are copies of dummy_client.exe named like the client's processes; each
// records its command line next to itself.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "setup_data.h"
#include "setup_data_state.h"
#include "test_support.h"

namespace {

using namespace setup_data_test;

bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::wstring RecordOf(const std::wstring& exe) {
  const std::string bytes = ReadFileBytes(exe + L".cmdline.txt");
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

void PlaceDummy(const std::wstring& exe) {
  CreateFolders(exe.substr(0, exe.rfind(L'\\')));
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"dummy_client.exe").c_str(), exe.c_str(), FALSE))
      << Utf8(exe);
}

void EndProcessesNamed(const std::wstring& name) {
  std::vector<DWORD> ids;
  CSetupData::FindProcessesByName(name, &ids);
  for (DWORD id : ids) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (process) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
  }
}

bool NoneRunning(const std::wstring& name) {
  std::vector<DWORD> ids;
  return !CSetupData::FindProcessesByName(name, &ids);
}

// A top-level window of the taskbar's class, owned by this process, standing in for the
// desktop shell (Wine runs none here).
class FakeTaskbar {
 public:
  FakeTaskbar() {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"Shell_TrayWnd", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~FakeTaskbar() {
    if (window_) DestroyWindow(window_);
  }
  FakeTaskbar(const FakeTaskbar&) = delete;
  FakeTaskbar& operator=(const FakeTaskbar&) = delete;
  bool created() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

class ClientProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { setup_data::ResetStateForTesting(); }
  void TearDown() override {
    for (HANDLE process : started_) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
    EndProcessesNamed(L"velmo.exe");
    setup_data::ResetStateForTesting();
  }

  // Starts a dummy and waits until it has recorded its command line.
  HANDLE Start(const std::wstring& exe) {
    PlaceDummy(exe);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::wstring command_line = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
      ADD_FAILURE() << "cannot start " << Utf8(exe);
      return nullptr;
    }
    CloseHandle(info.hThread);
    started_.push_back(info.hProcess);
    EXPECT_TRUE(WaitFor([&] { return FileExists(exe + L".cmdline.txt"); })) << Utf8(exe);
    return info.hProcess;
  }

  static bool HasExited(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

  std::vector<HANDLE> started_;
};

// Catches: a case-insensitive or partial comparison of process names, ids not reported.
TEST_F(ClientProcessTest, ClientIsFoundByItsExactName) {
  const std::wstring folder = MakeScratchFolder(L"names");
  Start(folder + L"other\\Velmo.exe");
  Start(folder + L"velmo_helper.exe");
  EXPECT_FALSE(CSetupData::IsClientRunning());
  std::vector<DWORD> ids;
  EXPECT_TRUE(CSetupData::FindProcessesByName(L"Velmo.exe", &ids));
  EXPECT_EQ(ids.size(), 1u);

  HANDLE client = Start(folder + L"velmo.exe");
  ASSERT_TRUE(client);
  EXPECT_TRUE(CSetupData::IsClientRunning());
  ids.clear();
  EXPECT_TRUE(CSetupData::FindProcessesByName(CSetupData::GetClientExeName(), &ids));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], GetProcessId(client));
  EXPECT_FALSE(CSetupData::FindProcessesByName(L"no-such.exe", &ids));
}

// Catches: a process of the kill list left running, a bystander ended, the command
// processor or taskkill taken from the current folder.
TEST_F(ClientProcessTest, KillClientProcessesEndsTheKillList) {
  const std::wstring folder = MakeScratchFolder(L"kill");
  std::vector<HANDLE> targets;
  for (const wchar_t* name : {L"velmo.exe", L"redovodu.exe", L"redovodu_.exe", L"cvim_.exe"})
    targets.push_back(Start(folder + name));
  HANDLE bystander = Start(folder + L"cvim.exe");

  const std::wstring planted = MakeScratchFolder(L"planted");
  PlaceDummy(planted + L"cmd.exe");
  PlaceDummy(planted + L"taskkill.exe");
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(planted.c_str());
  CSetupData::KillClientProcesses();
  SetCurrentDirectoryW(previous);

  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(targets.size()), targets.data(), TRUE, 30000),
            WAIT_OBJECT_0);
  EXPECT_FALSE(CSetupData::IsClientRunning());
  EXPECT_FALSE(HasExited(bystander));
  // Give a wrongly started planted program the time to record itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(PathExists(planted + L"cmd.exe.cmdline.txt"));
  EXPECT_FALSE(PathExists(planted + L"taskkill.exe.cmdline.txt"));
  // Under Wine a command processor still starting when the program ends can keep the
  // test's output open; let them finish.
  EXPECT_TRUE(WaitFor([] { return NoneRunning(L"taskkill.exe") && NoneRunning(L"cmd.exe"); }));
}

// Catches: the client started without its quoted path as the first word of its command
// line (the token start hands over the command line as it is), or from another folder; no
// failure line when the client is missing.
TEST_F(ClientProcessTest, StartRunWithTheShellToken) {
  ConfigureTestLog();
  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.created());
  HANDLE token = CSetupData::GetShellUserToken();
  ASSERT_TRUE(token);
  CloseHandle(token);

  const std::wstring install = MakeScratchFolder(L"run") + L"velmo\\";
  const std::wstring exe = install + L"velmo.exe";
  PlaceDummy(exe);
  setup_data::State().inst_dir = install;

  for (const std::wstring& arguments : {std::wstring(), std::wstring(L"--from-installer 1")}) {
    DeleteFileW((exe + L".cmdline.txt").c_str());
    const size_t mark = LogMark();
    CSetupData::start_run(arguments);
    ASSERT_TRUE(WaitFor([&] { return FileExists(exe + L".cmdline.txt"); }));
    EXPECT_EQ(RecordOf(exe), L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments));
    EXPECT_NE(LogSince(mark).find(" setup_data.cpp:483 LV_APP] start_run CreateLowIntegrityProcess " +
                                  Utf8(exe) + ", " + Utf8(arguments) + "\r\n"),
              std::string::npos)
        << LogSince(mark);
    EndProcessesNamed(L"velmo.exe");
  }

  // Neither start finds a missing client; the shell's error (2, file not found) is logged.
  setup_data::State().inst_dir = install + L"missing\\";
  const size_t mark = LogMark();
  CSetupData::start_run(L"");
  EXPECT_NE(LogSince(mark).find(" setup_data.cpp:497 LV_ERR] start_run " + Utf8(install) +
                                "missing\\velmo.exe,  failed 2\r\n"),
            std::string::npos)
      << LogSince(mark);
}

// Catches: no start at all without a desktop shell. Runs in a process of its own (see
// CMakeLists.txt): once a program of the prefix has made a window, Wine's explorer runs
// and its taskbar is there.
TEST(ClientProcessWithoutShellTest, StartRunThroughTheShell) {
  setup_data::ResetStateForTesting();
  ConfigureTestLog();
  ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
  EXPECT_EQ(CSetupData::GetShellUserToken(), nullptr);
  const std::wstring install = MakeScratchFolder(L"shellrun") + L"velmo\\";
  const std::wstring exe = install + L"velmo.exe";
  PlaceDummy(exe);
  setup_data::State().inst_dir = install;

  const size_t mark = LogMark();
  CSetupData::start_run(L"--from-installer 1");
  ASSERT_TRUE(WaitFor([&] { return FileExists(exe + L".cmdline.txt"); }));
  EXPECT_EQ(RecordOf(exe), L"\"" + exe + L"\" --from-installer 1");
  EXPECT_NE(LogSince(mark).find(" setup_data.cpp:493 LV_APP] start_run " + Utf8(exe) +
                                ", --from-installer 1\r\n"),
            std::string::npos)
      << LogSince(mark);
  EndProcessesNamed(L"velmo.exe");
  setup_data::ResetStateForTesting();
}

}  // namespace
