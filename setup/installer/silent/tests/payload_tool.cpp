// Test helper: replaces (or, without an archive, removes) the payload resource "ZIP" 132
// of a copy of velmo_setup.exe, so tests can run the real installer around a damaged,
// hostile or missing payload.
//   payload_tool <installer.exe> [<archive>]
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

// The languages under which the installer holds its payload now.
std::vector<WORD> PayloadLanguages(const wchar_t* installer) {
  std::vector<WORD> languages;
  HMODULE module = LoadLibraryExW(installer, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module) {
    EnumResourceLanguagesW(module, L"ZIP", MAKEINTRESOURCEW(132), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
  }
  return languages;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: payload_tool <installer.exe> [<archive>]\n");
    return 2;
  }
  std::vector<char> archive;
  if (argc >= 3) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return 3;
    archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::vector<WORD> languages = PayloadLanguages(argv[1]);
  HANDLE update = BeginUpdateResourceW(argv[1], FALSE);
  if (!update) return 4;
  BOOL ok = TRUE;
  for (WORD language : languages)
    ok = ok && UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(132), language, nullptr, 0);
  if (!archive.empty())
    ok = ok && UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(132),
                               languages.empty() ? MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)
                                                 : languages.front(),
                               archive.data(), static_cast<DWORD>(archive.size()));
  if (!EndUpdateResourceW(update, !ok)) return 5;
  return ok ? 0 : 6;
}
