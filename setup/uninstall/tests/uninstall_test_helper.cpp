// Helper of the uninstaller's black-box tests, for what the tests cannot do from Linux:
//   uninstall_test_helper.exe hold-file <file> <ready file> <release file>
//     opens <file> the way a running program holds its files (no delete sharing), creates
//     <ready file>, and keeps the file open until <release file> exists (at most five
//     minutes). Exit code 0, or 1 when the file cannot be opened.
//   uninstall_test_helper.exe post-close <window handle>
//     posts WM_CLOSE with wParam 0 to the window, as the taskbar does. Exit code 0 when posted.
#include <windows.h>

#include <cwchar>
#include <string>

#include "base/win/scoped_handle.h"

namespace {

int HoldFile(const wchar_t* file, const wchar_t* ready, const wchar_t* release) {
  nbase::win::ScopedFileHandle held(::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held) return 1;
  nbase::win::ScopedFileHandle(::CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  for (int waited = 0; waited < 300000; waited += 20) {
    if (::GetFileAttributesW(release) != INVALID_FILE_ATTRIBUTES) break;
    ::Sleep(20);
  }
  return 0;
}

int PostClose(const wchar_t* handle_text) {
  const HWND hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(handle_text, nullptr, 10)));
  return ::PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"hold-file" && argc == 5) return HoldFile(argv[2], argv[3], argv[4]);
  if (mode == L"post-close" && argc == 3) return PostClose(argv[2]);
  return 2;
}
