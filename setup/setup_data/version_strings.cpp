#include "version_strings.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace setup_data {

namespace {

const wchar_t* const kStandardNames[] = {L"CompanyName",  L"FileDescription",  L"FileVersion",
                                         L"InternalName", L"OriginalFilename", L"ProductName",
                                         L"ProductVersion"};

}  // namespace

std::map<std::wstring, std::wstring> ReadVersionStrings(const std::wstring& file) {
  std::map<std::wstring, std::wstring> strings;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return strings;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return strings;
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      length < sizeof(Translation)) {
    return strings;
  }
  wchar_t prefix[64];
  std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
  for (const wchar_t* name : kStandardNames) {
    wchar_t* value = nullptr;
    if (VerQueryValueW(block.data(), (std::wstring(prefix) + name).c_str(), reinterpret_cast<void**>(&value),
                       &length) &&
        value) {
      strings[name] = std::wstring(value, wcsnlen(value, length));
    }
  }
  return strings;
}

}  // namespace setup_data
