// The deletion guard: whether a folder named by the App Paths value or chosen by the user
// may be emptied as an installation's folder.
//
// That value can be changed by any program of the user, and a chosen folder may hold
// someone else's files, so a folder is emptied only when it plainly is an installation:
// an existing folder, not a link, not a root, not a system or profile folder (nor one that
// contains such a folder), holding the client or its uninstaller directly. Many programs
// ship an "uninstall.exe", so that name counts only for our own uninstaller: one whose
// version block is ours, or the uninstaller that is running from that folder.

#include <windows.h>
#include <shlobj.h>

#include <iterator>
#include <map>
#include <utility>

#include "base/log/log.h"
#include "file_checks.h"
#include "known_folders.h"
#include "setup_data.h"
#include "setup_data_state.h"
#include "version_strings.h"

namespace {

using setup_data::kLogSource;
using FolderCheck = CSetupData::FolderCheck;

// Folders that hold the system, programs or the user's own data. A folder that is one of
// them, or lies above one of them, is never emptied.
const int kProtectedFolders[] = {
    CSIDL_WINDOWS,          CSIDL_SYSTEM,         CSIDL_SYSTEMX86,
    CSIDL_PROGRAM_FILES,    CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_COMMON_APPDATA,   CSIDL_PROFILE,        CSIDL_DESKTOPDIRECTORY,
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS,
    CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA,  CSIDL_STARTMENU,
    CSIDL_COMMON_STARTMENU, CSIDL_PROGRAMS,       CSIDL_COMMON_PROGRAMS,
    CSIDL_MYPICTURES,       CSIDL_MYMUSIC,        CSIDL_MYVIDEO,
};
// The same for folders that have no CSIDL (known folders only, so none before version 6).
const KNOWNFOLDERID* const kProtectedKnownFolders[] = {&FOLDERID_Downloads};

constexpr wchar_t kUninstallerName[] = L"uninstall.exe";
// The version strings of our uninstaller (uninstall.rc) that tell it from another
// program's uninstall.exe.
const std::pair<const wchar_t*, const wchar_t*> kOwnUninstallerVersion[] = {
    {L"CompanyName", L"Corvane"}, {L"ProductName", L"卸载程序"}, {L"OriginalFilename", L"uninstall.exe"}};

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\..." or "\\server\share...", without the "\\?\" and "\\.\" device forms.
bool IsPlainAbsolutePath(const std::wstring& path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' &&
      (path[2] == L'\\' || path[2] == L'/')) {
    return true;
  }
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
         path[2] != L'.';
}

// The full, long form of `path` with "\" separators and no trailing "\" (but "X:\" for a
// drive root), or "" when it cannot be formed.
std::wstring CanonicalFolder(const std::wstring& path) {
  std::wstring input = path;
  for (wchar_t& c : input) {
    if (c == L'/') c = L'\\';
  }
  wchar_t full[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(input.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  if (length == 0 || length >= std::size(full)) return L"";
  wchar_t long_form[MAX_PATH * 2];
  length = GetLongPathNameW(full, long_form, static_cast<DWORD>(std::size(long_form)));
  std::wstring result = (length > 0 && length < std::size(long_form)) ? long_form : full;
  while (result.size() > 3 && result.back() == L'\\') result.pop_back();
  return result;
}

bool IsRoot(const std::wstring& folder) {
  if (folder.size() <= 3 && folder.size() >= 2 && folder[1] == L':') return true;  // "C:\"
  if (folder.size() < 2 || folder[0] != L'\\' || folder[1] != L'\\') return false;
  // "\\server" or "\\server\share": fewer than three parts after the leading "\\".
  size_t separators = 0;
  for (size_t i = 2; i < folder.size(); ++i) {
    if (folder[i] == L'\\') ++separators;
  }
  return separators < 2;
}

// File names compare without regard to case, as the file system does.
std::wstring UpperCase(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

bool EqualsIgnoreCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// Whether `folder` is `other` or one of its ancestors.
bool IsSameOrAncestor(const std::wstring& folder, const std::wstring& other) {
  if (other.size() < folder.size()) return false;
  if (!EqualsIgnoreCase(folder, other.substr(0, folder.size()))) return false;
  return other.size() == folder.size() || folder.back() == L'\\' || other[folder.size()] == L'\\';
}

// Whether `folder` is `shell_folder` (as the shell reports it, "" for none) or an ancestor.
bool IsSameOrAncestorOfShellFolder(const std::wstring& folder, const std::wstring& shell_folder) {
  if (shell_folder.empty()) return false;
  const std::wstring canonical = CanonicalFolder(shell_folder);
  return !canonical.empty() && IsSameOrAncestor(folder, canonical);
}

bool IsProtectedFolder(const std::wstring& folder) {
  for (int csidl : kProtectedFolders) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) continue;
    if (IsSameOrAncestorOfShellFolder(folder, buffer)) return true;
  }
  for (const KNOWNFOLDERID* id : kProtectedKnownFolders) {
    if (IsSameOrAncestorOfShellFolder(folder, setup_data::KnownFolderPath(*id, 0))) return true;
  }
  return false;
}

bool IsOwnUninstaller(const std::wstring& file) {
  const std::map<std::wstring, std::wstring> version = setup_data::ReadVersionStrings(file);
  for (const auto& [name, value] : kOwnUninstallerVersion) {
    const auto found = version.find(name);
    if (found == version.end() || !EqualsIgnoreCase(found->second, value)) return false;
  }
  return true;
}

bool IsRunningProgram(const std::wstring& file) {
  wchar_t own[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameW(nullptr, own, static_cast<DWORD>(std::size(own)));
  if (length == 0 || length >= std::size(own)) return false;
  const std::wstring running = CanonicalFolder(own);
  return !running.empty() && EqualsIgnoreCase(running, CanonicalFolder(file));
}

// `folder` is canonical (no trailing "\").
bool HoldsClientFile(const std::wstring& folder) {
  if (IsExistingFile(folder + L"\\" + CSetupData::GetClientExeName())) return true;
  const std::wstring uninstaller = folder + L"\\" + kUninstallerName;
  return IsExistingFile(uninstaller) && (IsOwnUninstaller(uninstaller) || IsRunningProgram(uninstaller));
}

const wchar_t* Reason(FolderCheck check) {
  switch (check) {
    case FolderCheck::kNotAbsolute: return L"not a full path";
    case FolderCheck::kRoot: return L"a drive or share root";
    case FolderCheck::kShellFolder: return L"a system or user folder";
    case FolderCheck::kMissing: return L"no such folder";
    case FolderCheck::kLink: return L"a link to another folder";
    case FolderCheck::kNoClientFiles: return L"holds no velmo.exe or own uninstall.exe";
    case FolderCheck::kAllowed: break;
  }
  return L"";
}

}  // namespace

CSetupData::FolderCheck CSetupData::CheckInstallFolder(const std::wstring& folder) {
  if (!IsPlainAbsolutePath(folder)) return FolderCheck::kNotAbsolute;
  const std::wstring canonical = CanonicalFolder(folder);
  if (canonical.empty()) return FolderCheck::kNotAbsolute;
  if (IsRoot(canonical)) return FolderCheck::kRoot;
  if (IsProtectedFolder(canonical)) return FolderCheck::kShellFolder;
  const DWORD attributes = GetFileAttributesW(canonical.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FolderCheck::kMissing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderCheck::kLink;
  if (!HoldsClientFile(canonical)) return FolderCheck::kNoClientFiles;
  return FolderCheck::kAllowed;
}

bool CSetupData::CanEmptyInstallFolder(const std::wstring& folder) {
  const FolderCheck check = CheckInstallFolder(folder);
  if (check == FolderCheck::kAllowed) return true;
  KIT_LOG(nbase::LV_APP, kLogSource, 536, L"skip emptying %ls: %ls", folder.c_str(), Reason(check));
  return false;
}
