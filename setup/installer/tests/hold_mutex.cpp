// Test helper: takes a named mutex the way a running installer does and holds it until
// told to let go.
//   hold_mutex.exe <mutex name> <ready file> <release file>
// Creates <ready file> once the mutex is held, then waits (at most two minutes) until
// <release file> exists. Exit code 0 when it held the mutex, 1 when it could not take it.
#include <windows.h>

#include "base/win/scoped_handle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  nbase::win::ScopedHandle mutex(::CreateMutexW(nullptr, TRUE, argv[1]));
  if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  nbase::win::ScopedFileHandle ready(::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  ready.reset();
  for (int waited = 0; waited < 120000; waited += 20) {
    if (::GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) break;
    ::Sleep(20);
  }
  return 0;
}
