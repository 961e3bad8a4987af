#include "base/util/file_util.h"

#include <windows.h>

#include <vector>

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

// A UNC path's server and share cannot be created: the length of that start, else 0.
size_t UncShareLength(const std::wstring& path) {
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  const size_t server_end = path.find_first_of(L"\\/", 2);
  if (server_end == std::wstring::npos) return path.size();
  const size_t share_end = path.find_first_of(L"\\/", server_end + 1);
  return share_end == std::wstring::npos ? path.size() : share_end;
}

// The path without its last part and the separators before it ("" for a bare name).
std::wstring ParentPart(const std::wstring& path) {
  size_t end = path.find_last_of(L"\\/");
  if (end == std::wstring::npos) return std::wstring();
  while (end > 0 && IsSeparator(path[end - 1]) && !IsRootPart(path.substr(0, end))) --end;
  return path.substr(0, end);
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
  // Up from the folder to the deepest part that exists, then each missing part created
  // on the way back down: a look-up walks the whole path (slow under Wine), so it is
  // done for the missing parts only, not for every part of a deep path.
  const size_t fixed = UncShareLength(folder);
  std::vector<std::wstring> missing;  // the deepest first
  for (std::wstring part = folder; part.size() > fixed && !IsRootPart(part);
       part = ParentPart(part)) {
    if (::GetFileAttributesW(part.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    missing.push_back(part);
  }
  for (auto part = missing.rbegin(); part != missing.rend(); ++part)
    if (!::CreateDirectoryW(part->c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  return FolderExists(folder);
}

}  // namespace nbase
