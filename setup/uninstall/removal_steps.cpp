#include "removal_steps.h"

#include <windows.h>

#include <cstdio>

#include "base/log/log.h"
#include "base/win/scoped_handle.h"
#include "file_checks.h"
#include "setup_data.h"

namespace {

// The removal steps are the removal window's, and so is the source their log lines name.
constexpr char kLogSource[] = "uninstall_form.cpp";

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

void RemoveEntry(const RemovalEntry& entry) {
  if (entry.is_folder)
    ::RemoveDirectoryW(entry.path.c_str());
  else
    ::DeleteFileW(entry.path.c_str());
}

}  // namespace

void ListFolderForRemoval(const std::wstring& folder, std::vector<RemovalEntry>* list) {
  WIN32_FIND_DATAW found;
  nbase::win::ScopedFindHandle search(::FindFirstFileW((folder + L"*.*").c_str(), &found));
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (IsDotEntry(found.cFileName)) continue;
      std::wprintf(L"%ls\t<dir>\n", found.cFileName);
      const std::wstring sub_folder = folder + found.cFileName + L"\\";
      // A junction or directory link goes as a link; what it points to is not ours.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        list->push_back({sub_folder, true});
      else
        ListFolderForRemoval(sub_folder, list);
    } else {
      list->push_back({folder + found.cFileName, false});
      const unsigned long long size =
          (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      std::wprintf(L"%ls\t%llu\n", found.cFileName, size);
      std::fflush(stdout);
    }
  } while (::FindNextFileW(search.get(), &found));
  list->push_back({folder, true});
}

void RemoveInstalledFiles(const std::function<void(int)>& report_progress) {
  KIT_LOG(nbase::LV_APP, kLogSource, 95, L"DelFile begin");
  const std::wstring dir = CSetupData::GetInstallDir();
  if (!IsExistingFolder(dir) || !CSetupData::CanEmptyInstallFolder(dir)) return;

  std::vector<RemovalEntry> removal_list;
  ListFolderForRemoval(dir, &removal_list);
  const size_t n = removal_list.size();
  for (size_t k = 1; k <= n; ++k) {
    RemoveEntry(removal_list[k - 1]);
    report_progress(static_cast<int>(90 * k / n));
  }

  const unsigned m = CSetupData::BuildDeleteFileList();
  for (unsigned i = 1; i <= m; ++i) {
    CSetupData::DeleteFileListEntry(i - 1);
    report_progress(static_cast<int>(90 + 10 * i / m));
  }
}

void DeleteRegList() {
  KIT_LOG(nbase::LV_APP, kLogSource, 150, L"DeleteRegList begin");
  const unsigned count = CSetupData::BuildDeleteRegList();
  RegItem item;
  for (unsigned i = 0; i < count; ++i) {
    if (CSetupData::GetRegDeleteItem(i, &item)) CSetupData::ApplyRegItem(item);
  }
  KIT_LOG(nbase::LV_APP, kLogSource, 158, L"DeleteRegList end");
}
