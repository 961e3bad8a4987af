// Path macros, the shell-folder resolvers behind them, and the slash helpers.

#include <windows.h>
#include <shlobj.h>

#include "known_folders.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using setup_data::State;

constexpr wchar_t kInstDirMacro[] = L"$INSTDIR/";

// A folder that the shell reports must be a full path below a drive or share root;
// anything else (empty, relative, a bare root) counts as no folder.
bool IsUsableShellFolder(const std::wstring& folder) {
  if (folder.size() < 3) return false;
  bool drive_path = folder[1] == L':' && folder[2] == L'\\';
  bool share_path = folder[0] == L'\\' && folder[1] == L'\\';
  if (!drive_path && !share_path) return false;
  return !(drive_path && folder.size() == 3);  // "C:\" is a root, not a shell folder
}

// The folder of `csidl` as the shell reports it, without creating it; "" on failure.
std::wstring ShellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return L"";
  std::wstring folder(buffer);
  return IsUsableShellFolder(folder) ? folder : L"";
}

// Fills an empty cached macro value with the shell folder followed by "/".
std::wstring ResolveCached(std::wstring* cache, int csidl) {
  if (cache->empty()) {
    std::wstring folder = ShellFolder(csidl);
    if (!folder.empty()) *cache = folder + L"/";
  }
  return *cache;
}

// The local application-data folder, created when missing. Windows before version 6 has
// no known folders; there the special folder is asked for.
std::wstring LocalAppDataFolder() {
  std::wstring folder;
  if (setup_data::HasKnownFolders()) {
    folder = setup_data::KnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE);
  } else {
    wchar_t buffer[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer)))
      folder = buffer;
  }
  return IsUsableShellFolder(folder) ? folder : L"";
}

void TurnSlashes(std::wstring* text) {
  for (wchar_t& c : *text) {
    if (c == L'/') c = L'\\';
  }
}

struct PathMacro {
  const wchar_t* prefix;
  std::wstring (*value)();  // the row's value, obtained from the shell on first use for shell rows
  bool shell_folder;        // false for the two install folders, which other operations set
};

std::wstring InstDirValue() { return State().inst_dir; }
std::wstring PreInstDirValue() { return State().pre_inst_dir; }

// Tested in this order; "$QUICKLAUNCH/" shares the value of "$DESKTOP/".
const PathMacro kMacroTable[] = {
    {L"$INSTDIR/", InstDirValue, false},
    {L"$PREINSTDIR/", PreInstDirValue, false},
    {L"$SYSDIR/", CSetupData::ResolveSysDir, true},
    {L"$PROGRAMFILES/", CSetupData::ResolveProgramFilesDir, true},
    {L"$STARTMENU/", CSetupData::ResolveStartMenuDir, true},
    {L"$DESKTOP/", CSetupData::ResolveDesktopDir, true},
    {L"$QUICKLAUNCH/", CSetupData::ResolveDesktopDir, true},
    {L"$PERSONAL/", CSetupData::ResolvePersonalDir, true},
    {L"$LOCALAPPDATA/", CSetupData::ResolveLocalAppDataDir, true},
};

}  // namespace

std::wstring CSetupData::ExpandPathMacros(const std::wstring& text, int mode) {
  std::wstring result;
  if (mode == 0) {
    const PathMacro* match = nullptr;
    for (const PathMacro& row : kMacroTable) {
      if (text.compare(0, wcslen(row.prefix), row.prefix) == 0) {
        match = &row;
        break;
      }
    }
    if (!match) return text;
    std::wstring value = match->value();
    // A shell folder that cannot be obtained must not become the current drive's root.
    if (value.empty() && match->shell_folder) return L"";
    result = value + text.substr(wcslen(match->prefix));
  } else {
    const std::wstring inst_dir = State().inst_dir;
    const size_t macro_length = wcslen(kInstDirMacro);
    size_t start = 0;
    for (size_t found; (found = text.find(kInstDirMacro, start)) != std::wstring::npos;
         start = found + macro_length) {
      result.append(text, start, found - start).append(inst_dir);
    }
    result.append(text, start, std::wstring::npos);
  }
  TurnSlashes(&result);
  return result;
}

std::wstring CSetupData::ResolveSysDir() { return ResolveCached(&State().sys_dir, CSIDL_SYSTEM); }

std::wstring CSetupData::ResolveProgramFilesDir() {
  return ResolveCached(&State().program_files_dir, CSIDL_PROGRAM_FILES);
}

std::wstring CSetupData::ResolveStartMenuDir() {
  const int csidl = setup_data::AllUsersModeSet() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
  return ResolveCached(&State().start_menu_dir, csidl);
}

std::wstring CSetupData::ResolveDesktopDir() {
  const int csidl =
      setup_data::AllUsersModeSet() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY;
  return ResolveCached(&State().desktop_dir, csidl);
}

std::wstring CSetupData::ResolvePersonalDir() {
  return ResolveCached(&State().personal_dir, CSIDL_PERSONAL);
}

std::wstring CSetupData::ResolveLocalAppDataDir() {
  std::wstring& cache = State().local_app_data_dir;
  if (cache.empty()) {
    cache = LocalAppDataFolder();
    if (!cache.empty() && cache.back() != L'\\') cache += L'\\';
  }
  return cache;
}

std::wstring CSetupData::GetCommonDesktopDir() {
  std::wstring folder = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  return folder.empty() ? folder : folder + L"\\";
}

std::wstring CSetupData::GetUserDesktopDir() {
  std::wstring folder = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  return folder.empty() ? folder : folder + L"\\";
}

std::wstring CSetupData::NormalizeSlashes(const std::wstring& path) {
  std::wstring result;
  result.reserve(path.size());
  for (wchar_t c : path) {
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !result.empty() && result.back() == L'\\') continue;
    result += c;
  }
  return result;
}

std::wstring CSetupData::NormalizeDirPath(const std::wstring& path) {
  if (path.empty()) return path;
  return NormalizeSlashes(path + L"//");
}
