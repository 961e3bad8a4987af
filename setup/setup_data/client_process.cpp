// The client's processes: whether it runs, ending it, and starting the installed client.

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "base/log/log.h"
#include "base/win/scoped_handle.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using nbase::win::ScopedFileHandle;
using nbase::win::ScopedHandle;
using setup_data::kLogSource;

// Image names ended before an install or a removal, in this order. Names are compared
// exactly as written (case-sensitive).
const wchar_t* const kKillList[] = {L"velmo.exe", L"redovodu.exe", L"redovodu_.exe", L"cvim_.exe"};

using CreateProcessWithTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID,
                                               LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// The system folder with a trailing "\", so the command processor and taskkill are the
// system's own and never ones found through the current folder.
std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring folder(buffer, length);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

bool IsNtSixOrLater() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&version)) return false;
#pragma GCC diagnostic pop
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5;
}

}  // namespace

std::wstring CSetupData::GetClientExeName() { return L"velmo.exe"; }

bool CSetupData::FindProcessesByName(const std::wstring& name, std::vector<DWORD>* ids) {
  ScopedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (name == entry.szExeFile) {
      ids->push_back(entry.th32ProcessID);
      found = true;
    }
  }
  return found;
}

bool CSetupData::IsClientRunning() {
  std::vector<DWORD> ids;
  return FindProcessesByName(GetClientExeName(), &ids);
}

void CSetupData::KillClientProcesses() {
  const std::wstring system_folder = SystemFolder();
  if (!system_folder.empty()) {
    const std::wstring command_processor = system_folder + L"cmd.exe";
    const std::wstring taskkill = L"\"" + system_folder + L"taskkill.exe\"";
    for (const wchar_t* image : kKillList) {
      // cmd strips the outer pair of quotes and runs: "<system>\taskkill.exe" /f /im <image>
      const std::wstring parameters = L"/c \"" + taskkill + L" /f /im " + image + L"\"";
      ShellExecuteW(nullptr, L"open", command_processor.c_str(), parameters.c_str(), nullptr,
                    SW_HIDE);
    }
  }
  std::vector<DWORD> ids;
  FindProcessesByName(L"velmo.exe", &ids);
  for (DWORD id : ids) {
    ScopedHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, id));
    if (process) TerminateProcess(process.get(), 0);
  }
}

HANDLE CSetupData::GetShellUserToken() {
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) return nullptr;
  DWORD shell_process_id = 0;
  GetWindowThreadProcessId(taskbar, &shell_process_id);
  if (shell_process_id == 0) return nullptr;
  ScopedHandle shell_token;
  {
    ScopedHandle shell_process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, shell_process_id));
    if (!shell_process) return nullptr;
    OpenProcessToken(shell_process.get(), TOKEN_DUPLICATE, shell_token.put());
  }
  HANDLE primary = nullptr;
  if (!DuplicateTokenEx(shell_token.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                        TokenPrimary, &primary)) {
    return nullptr;
  }
  return primary;
}

bool CSetupData::CreateLowIntegrityProcess(const std::wstring& application,
                                           const std::wstring& command_line) {
  ScopedHandle token(GetShellUserToken());
  if (!token) return false;

  HMODULE& advapi32 = setup_data::State().advapi32;
  if (!advapi32) advapi32 = LoadLibraryW(L"ADVAPI32.dll");
  auto create_process = advapi32 ? reinterpret_cast<CreateProcessWithTokenFn>(reinterpret_cast<void*>(
                                       GetProcAddress(advapi32, "CreateProcessWithTokenW")))
                                 : nullptr;
  if (!create_process) return false;

  // The function may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> writable(command_line.begin(), command_line.end());
  writable.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const BOOL created =
      create_process(token.get(), LOGON_WITH_PROFILE, application.c_str(), writable.data(),
                     NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process);
  if (created) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return created != FALSE;
}

void CSetupData::start_run(const std::wstring& arguments) {
  const std::wstring exe = ExpandPathMacros(L"$INSTDIR/velmo.exe", 0);
  if (IsNtSixOrLater()) {
    // The client sees its own quoted path first, as with any ordinary start.
    std::wstring command_line = L"\"" + exe + L"\"";
    if (!arguments.empty()) command_line += L" " + arguments;
    if (CreateLowIntegrityProcess(exe, command_line)) {
      KIT_LOG(nbase::LV_APP, kLogSource, 483, L"start_run CreateLowIntegrityProcess %ls, %ls",
              exe.c_str(), arguments.c_str());
      return;
    }
  }
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", exe.c_str(), arguments.c_str(), nullptr, SW_SHOW));
  if (result <= 32) {
    KIT_LOG(nbase::LV_ERR, kLogSource, 497, L"start_run %ls, %ls failed %d", exe.c_str(),
            arguments.c_str(), static_cast<int>(result));
  } else {
    KIT_LOG(nbase::LV_APP, kLogSource, 493, L"start_run %ls, %ls", exe.c_str(), arguments.c_str());
  }
}
