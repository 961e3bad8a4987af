// Helper of the uninstaller's black-box tests, for what the tests cannot do from Linux:
//   uninstall_test_helper.exe hold-file <file> <ready file> <release file>
//     opens <file> the way a running program holds its files (no delete sharing), creates
//     <ready file>, and keeps the file open until <release file> exists (at most five
//     minutes). Exit code 0, or 1 when the file cannot be opened.
//   uninstall_test_helper.exe post-close <window handle>
//     posts WM_CLOSE with wParam 0 to the window, as the taskbar does. Exit code 0 when posted.
//   uninstall_test_helper.exe resources <exe>
//     prints (UTF-8, one fact a line) the program's version strings, what its manifest asks
//     for, the image count of icon group 107 and the languages of resource "ZIP" 133.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/util/string_util.h"
#include "base/win/scoped_handle.h"
#include "version_strings.h"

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

void PrintLine(const std::wstring& line) {
  const std::string utf8 = nbase::UTF16ToUTF8(line) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void PrintVersionStrings(const wchar_t* exe) {
  for (const auto& [name, value] : setup_data::ReadVersionStrings(exe)) PrintLine(L"version " + name + L"=" + value);
}

std::string ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  HRSRC info = ::FindResourceW(module, name, type);
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const char* data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  return data ? std::string(data, ::SizeofResource(module, info)) : std::string();
}

BOOL CALLBACK PrintLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR) {
  PrintLine(L"skin language=" + std::to_wstring(language));
  return TRUE;
}

int PrintResources(const wchar_t* exe) {
  PrintVersionStrings(exe);
  nbase::win::ScopedModule module(::LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) return 1;
  const std::string manifest = ResourceBytes(module.get(), RT_MANIFEST, MAKEINTRESOURCEW(1));
  PrintLine(std::wstring(L"manifest asInvoker=") +
            (manifest.find("level=\"asInvoker\"") != std::string::npos ? L"1" : L"0"));
  PrintLine(std::wstring(L"manifest common-controls-6=") +
            (manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"") != std::string::npos ? L"1"
                                                                                                           : L"0"));
  const std::string icons = ResourceBytes(module.get(), RT_GROUP_ICON, MAKEINTRESOURCEW(107));
  // GRPICONDIR: reserved, type, then the image count (all WORDs).
  const int images = icons.size() >= 6 ? static_cast<unsigned char>(icons[4]) | static_cast<unsigned char>(icons[5]) << 8 : 0;
  PrintLine(L"icon images=" + std::to_wstring(images));
  ::EnumResourceLanguagesW(module.get(), L"ZIP", MAKEINTRESOURCEW(133), PrintLanguage, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"hold-file" && argc == 5) return HoldFile(argv[2], argv[3], argv[4]);
  if (mode == L"post-close" && argc == 3) return PostClose(argv[2]);
  if (mode == L"resources" && argc == 3) return PrintResources(argv[2]);
  return 2;
}
