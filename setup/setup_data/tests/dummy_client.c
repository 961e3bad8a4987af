/* A stand-in for the client and its helper processes: records the command line it was
 * started with in "<own path>.cmdline.txt" (UTF-16, written whole before it appears), then
 * waits up to a minute so tests can find and end it. Copied under the names it stands for. */
#include <windows.h>

#include <wchar.h>

int main(void) {
  wchar_t own[MAX_PATH + 32];
  DWORD length = GetModuleFileNameW(NULL, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  wchar_t partial[MAX_PATH + 32];
  wchar_t record[MAX_PATH + 32];
  _snwprintf(partial, MAX_PATH + 32, L"%ls.cmdline.tmp", own);
  _snwprintf(record, MAX_PATH + 32, L"%ls.cmdline.txt", own);

  HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE) {
    const wchar_t* command_line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, command_line, (DWORD)(wcslen(command_line) * sizeof(wchar_t)), &written, NULL);
    CloseHandle(file);
    MoveFileExW(partial, record, MOVEFILE_REPLACE_EXISTING);
  }
  Sleep(60000);
  return 0;
}
