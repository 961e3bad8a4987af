#include "self_delete.h"

#include <windows.h>

#include "base/log/log.h"
#include "file_checks.h"

bool SelfDeletePending = false;

namespace {

constexpr char kLogSource[] = "setup.cpp";
// The command processor's own limit for one command line.
constexpr size_t kMaxCommandLength = 8000;
// The first try and up to this many more, each after a pause of about a second.
constexpr int kRetries = 10;

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return folder;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

bool IsPathSafeForCommand(const std::wstring& path) {
  // A drive path ("C:\...") or a network path ("\\server\...").
  const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
  const bool network = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
                       path[2] != L'.';
  if (!drive && !network) return false;
  for (wchar_t c : path) {
    // Inside double quotes cmd still expands %NAME% (and !NAME!, but the command turns
    // delayed expansion off); a quote would end the quoted text; wildcards match others.
    if (c < 0x20 || c == L'%' || c == L'"' || c == L'*' || c == L'?') return false;
  }
  return true;
}

std::wstring BuildDeletionCommand(const std::wstring& path, const std::wstring& ping_exe) {
  if (!IsPathSafeForCommand(path) || !IsPathSafeForCommand(ping_exe)) return std::wstring();
  const std::wstring target = Quoted(path);
  const std::wstring remove = L"del /f /q " + target + L" >nul 2>&1";
  // "if" takes the rest of the line as its body, so every later pause and try runs only
  // while the file is still there: the command ends as soon as the deletion succeeded.
  const std::wstring retry =
      L" & if exist " + target + L" " + Quoted(ping_exe) + L" -n 2 127.0.0.1 >nul & " + remove;
  // /d: no AutoRun commands; /q: no echo; /v:off: "!" is plain text.
  std::wstring command = L"/d /q /v:off /c " + remove;
  for (int i = 0; i < kRetries && command.size() + retry.size() <= kMaxCommandLength; ++i) command += retry;
  return command;
}

nbase::win::ScopedHandle StartDeletionOf(const std::wstring& path) {
  const std::wstring system_folder = SystemFolder();
  if (system_folder.empty()) {
    KIT_LOG(nbase::LV_APP, kLogSource, 196, L"self delete: no system folder");
    return {};
  }
  if (!IsExistingFile(path)) {
    KIT_LOG(nbase::LV_APP, kLogSource, 197, L"self delete: %ls is not a file", path.c_str());
    return {};
  }
  const std::wstring arguments = BuildDeletionCommand(path, system_folder + L"\\PING.EXE");
  if (arguments.empty()) {
    KIT_LOG(nbase::LV_APP, kLogSource, 198, L"self delete: path not usable in a command: %ls", path.c_str());
    return {};
  }
  const std::wstring cmd_exe = system_folder + L"\\cmd.exe";
  std::wstring command_line = Quoted(cmd_exe) + L" " + arguments;

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  // The system folder as working folder: the command must not hold the install folder.
  if (!::CreateProcessW(cmd_exe.c_str(), &command_line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, system_folder.c_str(), &startup, &process)) {
    KIT_LOG(nbase::LV_APP, kLogSource, 199, L"self delete: cannot start %ls (%lu)", cmd_exe.c_str(),
            ::GetLastError());
    return {};
  }
  ::CloseHandle(process.hThread);
  return nbase::win::ScopedHandle(process.hProcess);
}

void SelfDelete() {
  // A longer buffer than MAX_PATH: a cut path must be noticed, not deleted.
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return;
  StartDeletionOf(path);
}
