// The install folder ("$INSTDIR/"), the earlier installation's folder ("$PREINSTDIR/") and
// the default folder of a new installation.

#include <windows.h>
#include <shlwapi.h>

#include "base/win/scoped_handle.h"
#include "file_checks.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using setup_data::State;

constexpr wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";
constexpr DWORD kRegStringBytes = 520;

bool IsTrimmed(wchar_t c) { return c == L' ' || c < 30; }

// A chosen folder gets its own "velmo" sub-folder unless it names one already: a path with
// "velmo" in it that is missing, empty or holds the client is taken as it is.
bool NeedsOwnSubFolder(const std::wstring& folder) {
  if (folder.find(L"velmo") == std::wstring::npos) return true;
  return IsExistingFolder(folder) && !PathIsDirectoryEmptyW(folder.c_str()) &&
         GetFileAttributesW((folder + L"velmo.exe").c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::wstring CSetupData::GetInstDirValue() { return State().inst_dir; }

bool CSetupData::HoldsClientExe(const std::wstring& folder) {
  return !folder.empty() && IsExistingFile(folder + GetClientExeName());
}

std::wstring CSetupData::GetInstallDir() {
  std::wstring& folder = State().pre_inst_dir;
  if (folder.empty()) {
    const std::wstring exe = ReadRegString(L"HKEY_CURRENT_USER", kAppPathsKey, L"");
    // The last separator after the first character ends the folder part.
    for (size_t i = exe.size(); i-- > 1;) {
      if (exe[i] == L'\\' || exe[i] == L'/') {
        folder = exe.substr(0, i + 1);
        break;
      }
    }
  }
  return folder;
}

std::wstring CSetupData::GetDefaultInstallDir() {
  std::wstring earlier = GetInstallDir();
  if (!earlier.empty()) return earlier;
  return ExpandPathMacros(L"$LOCALAPPDATA/corvane\\velmo\\", 0);
}

void CSetupData::ResolveInstallDir(const std::wstring& path) {
  std::wstring folder = NormalizeDirPath(path);
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  size_t first = 0;
  while (first < folder.size() && IsTrimmed(folder[first])) ++first;
  size_t end = folder.size();
  while (end > first && IsTrimmed(folder[end - 1])) --end;
  folder = folder.substr(first, end - first);
  // A path of nothing but blanks and separators names no folder; a "velmo" sub-folder of it
  // would lie below the current drive's root.
  if (folder == L"\\") folder.clear();

  State().inst_dir = folder;
  if (folder.empty()) return;
  if (NeedsOwnSubFolder(folder)) {
    std::wstring& inst_dir = State().inst_dir;
    inst_dir += L"velmo";
    if (inst_dir.back() != L'\\') inst_dir += L'\\';
  }
}

std::wstring CSetupData::ReadRegString(const std::wstring& root_name, const std::wstring& sub_key,
                                       const std::wstring& value_name) {
  HKEY root = nullptr;
  if (root_name == L"HKEY_LOCAL_MACHINE") {
    root = HKEY_LOCAL_MACHINE;
  } else if (root_name == L"HKEY_CURRENT_USER") {
    root = HKEY_CURRENT_USER;
  } else {
    return L"";
  }
  nbase::win::ScopedRegKey key;
  if (RegOpenKeyExW(root, sub_key.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return L"";

  wchar_t data[kRegStringBytes / sizeof(wchar_t)] = {};
  DWORD size = kRegStringBytes;
  if (RegQueryValueExW(key.get(), value_name.c_str(), nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS) {
    return L"";
  }
  // The data need not end in a null character; it ends at the first one it holds.
  const size_t characters = size / sizeof(wchar_t);
  return std::wstring(data, wcsnlen(data, characters));
}
