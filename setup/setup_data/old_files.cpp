// The old-file list (an earlier installation's files and every shortcut an installation
// creates) and the recursive deletion of one entry.

#include <cstdio>

#include "base/log/log.h"
#include "base/win/scoped_handle.h"
#include "file_checks.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using setup_data::DeleteFileEntry;
using setup_data::kLogSource;
using setup_data::State;

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

bool HasWildcard(const std::wstring& pattern) { return pattern.find_first_of(L"*?") != std::wstring::npos; }

// Whether the folder `folder` (with or without its trailing "\") is a junction or symbolic
// link. Its own attributes are asked, not those of what it points to.
bool IsLinkedFolder(const std::wstring& folder) {
  std::wstring path = folder;
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void AppendExpanded(std::vector<DeleteFileEntry>* list, const std::wstring& templ) {
  std::wstring path = CSetupData::ExpandPathMacros(templ, 0);
  if (!path.empty()) list->push_back({path, L""});
}

}  // namespace

std::vector<std::wstring> CSetupData::GetInstallFilePatterns() { return {L"*.*"}; }

unsigned CSetupData::BuildDeleteFileList() {
  std::vector<DeleteFileEntry>& list = State().delete_file_list;
  if (!list.empty()) return static_cast<unsigned>(list.size());

  // The contents of the earlier installation's folder, or without one the install folder's.
  const std::wstring& earlier = State().pre_inst_dir;
  const std::wstring& current = State().inst_dir;
  if (!earlier.empty() || !current.empty()) {
    const std::wstring macro = earlier.empty() ? L"$INSTDIR/" : L"$PREINSTDIR/";
    const std::wstring folder = ExpandPathMacros(macro, 0);
    for (const std::wstring& pattern : GetInstallFilePatterns())
      list.push_back({ExpandPathMacros(macro + pattern, 0), folder});
  }
  // The Start-menu entries stand twice: the second pass removes what the first one emptied.
  for (int pass = 0; pass < 2; ++pass) {
    AppendExpanded(&list, L"$STARTMENU/Pelaro\\*.*");
    AppendExpanded(&list, L"$STARTMENU/Pelaro\\");
    AppendExpanded(&list, L"$STARTMENU/Pelaro.lnk");
  }
  AppendExpanded(&list, L"$DESKTOP/Pelaro.lnk");
  for (const std::wstring& desktop : {GetUserDesktopDir(), GetCommonDesktopDir()}) {
    if (!desktop.empty()) list.push_back({desktop + L"Pelaro.lnk", L""});
  }
  return static_cast<unsigned>(list.size());
}

std::vector<std::wstring> CSetupData::GetDeleteFileList() {
  std::vector<std::wstring> paths;
  for (const DeleteFileEntry& entry : State().delete_file_list) paths.push_back(entry.path);
  return paths;
}

int CSetupData::DeleteFileListEntry(unsigned index) {
  const std::vector<DeleteFileEntry>& list = State().delete_file_list;
  if (index >= list.size()) return 0;
  const DeleteFileEntry entry = list[index];
  if (!entry.guarded_folder.empty() && !CanEmptyInstallFolder(entry.guarded_folder)) return 1;
  DeletePathRecursive(entry.path);
  return 1;
}

int CSetupData::DeletePathRecursive(const std::wstring& path) {
  std::wprintf(L"delete begin %ls\n", path.c_str());
  std::wstring pattern = NormalizeSlashes(path);
  bool files_only = false;
  if (pattern.size() >= 2 && EndsWith(pattern, L"\\*")) {
    pattern += L".*";
    files_only = true;
  }
  const size_t separator = pattern.rfind(L'\\');
  const std::wstring folder =
      separator == std::wstring::npos ? std::wstring() : pattern.substr(0, separator + 1);

  if (folder == pattern) {
    RemoveDirectoryW(pattern.c_str());  // only an empty folder (or a link) goes
    return 1;
  }
  // What lies behind a link belongs to someone else: no search and no descent there. One
  // file the entry names (a shortcut on a Desktop moved by a link) still goes.
  if (!folder.empty() && IsLinkedFolder(folder)) {
    if (!HasWildcard(pattern) && IsExistingFile(pattern)) {
      DeleteFileW(pattern.c_str());
      return 1;
    }
    KIT_LOG(nbase::LV_APP, kLogSource, 542, L"DeletePathRecursive skip link %ls", folder.c_str());
    return 1;
  }

  const bool print_files = pattern.find(L"velmo\\*.*") != std::wstring::npos;
  WIN32_FIND_DATAW found;
  nbase::win::ScopedFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return 1;
  do {
    if (IsDotEntry(found.cFileName)) continue;
    const std::wstring full = folder + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (files_only) continue;
      // A junction or directory link is removed as a link, never entered.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        DeletePathRecursive(full + L"\\*.*");
      RemoveDirectoryW(full.c_str());
    } else {
      if (print_files) std::wprintf(L"delete file: %ls\n", full.c_str());
      DeleteFileW(full.c_str());  // a file link goes itself; read-only files stay
    }
  } while (FindNextFileW(search.get(), &found));
  return 1;
}
