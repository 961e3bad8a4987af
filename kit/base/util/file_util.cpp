#include "base/util/file_util.h"

#include <windows.h>

namespace nbase {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:", "C:\", "\\server\share\" and "\" need no creating.
bool IsRootPart(const std::wstring& part) {
  if (part.empty()) return true;
  if (part.size() == 2 && part[1] == L':') return true;
  if (part.size() == 3 && part[1] == L':' && IsSeparator(part[2])) return true;
  return false;
}

}  // namespace

bool FolderExists(const std::wstring& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolderPath(const std::wstring& path) {
  std::wstring folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back()) && !IsRootPart(folder)) folder.pop_back();
  if (folder.empty()) return false;
  if (FolderExists(folder)) return true;
  // A UNC path's server and share cannot be created: start after them.
  size_t start = 0;
  if (folder.size() > 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
    size_t server_end = folder.find_first_of(L"\\/", 2);
    start = server_end == std::wstring::npos ? folder.size() : folder.find_first_of(L"\\/", server_end + 1);
    if (start == std::wstring::npos) return FolderExists(folder);
  }
  for (size_t i = start; i <= folder.size(); ++i) {
    if (i != folder.size() && !IsSeparator(folder[i])) continue;
    std::wstring part = folder.substr(0, i);
    if (IsRootPart(part) || (i > 0 && IsSeparator(folder[i - 1]))) continue;
    if (FolderExists(part)) continue;
    if (!::CreateDirectoryW(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return FolderExists(folder);
}

}  // namespace nbase
