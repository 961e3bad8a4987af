// Runs a test host and reports the exit code that Windows gives it.
//
//   exit_code_launcher.exe <program> [arguments...]
//
// Starts the rest of its own command line, as written, with the same standard handles and
// current folder, waits until that process has ended (its exit listeners, clean-up hooks,
// DLL detach and any fault there included) and writes GetExitCodeProcess's value, in
// decimal, to the file named by VELMO_EXIT_CODE_FILE; then exits with the same code.
// Wine may end the Unix side of a finished process with SIGKILL, so whoever waits for the
// Unix process can lose the code; the file keeps it. No file is written when the host could
// not be started or waited for (exit code 2, with the reason on standard error).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "base/win/scoped_handle.h"

namespace {

constexpr wchar_t kRecordVariable[] = L"VELMO_EXIT_CODE_FILE";
constexpr int kLauncherFailed = 2;

// The part of a command line after the program's own name, which Windows takes as either
// a quoted run or the text up to the first blank.
const wchar_t* AfterProgramName(const wchar_t* command_line) {
  const wchar_t* p = command_line;
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, &value[0], size));
  return value;
}

int Fail(const char* what) {
  std::fprintf(stderr, "exit_code_launcher: %s (error %lu)\n", what,
               static_cast<unsigned long>(GetLastError()));
  return kLauncherFailed;
}

// The child shares this process's standard handles; they must be inheritable for that.
void InheritStandardHandles(STARTUPINFOW& startup) {
  startup.dwFlags |= STARTF_USESTDHANDLES;
  HANDLE* slots[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    *slots[i] = GetStdHandle(ids[i]);
    if (*slots[i] && *slots[i] != INVALID_HANDLE_VALUE)
      SetHandleInformation(*slots[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
}

bool WriteRecord(const std::wstring& file, DWORD code) {
  nbase::win::ScopedFileHandle out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  const std::string text = std::to_string(code);
  DWORD written = 0;
  return WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

}  // namespace

int wmain() {
  const std::wstring record = EnvironmentValue(kRecordVariable);
  if (record.empty()) return Fail("VELMO_EXIT_CODE_FILE is not set");
  // Hosts that the test starts in turn inherit the environment: none of them records.
  SetEnvironmentVariableW(kRecordVariable, nullptr);
  DeleteFileW(record.c_str());

  std::wstring command = AfterProgramName(GetCommandLineW());
  if (command.empty()) return Fail("no program to run");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  InheritStandardHandles(startup);
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started))
    return Fail("cannot start the host");
  const nbase::win::ScopedHandle process(started.hProcess);
  const nbase::win::ScopedHandle thread(started.hThread);

  DWORD code = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &code))
    return Fail("cannot wait for the host");
  if (!WriteRecord(record, code)) return Fail("cannot write the exit code");
  return static_cast<int>(code);
}
