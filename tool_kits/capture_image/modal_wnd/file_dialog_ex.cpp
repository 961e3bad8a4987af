#include "file_dialog_ex.h"

#include <objbase.h>

#include <cstring>
#include <utility>

#include "async_modal_runner.h"
#include "base/thread/thread_registry.h"

namespace {

// The folder browser's new style needs an apartment on its thread.
class ScopedComApartment {
 public:
  ScopedComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ScopedComApartment() {
    if (initialised_) CoUninitialize();
  }
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;

 private:
  bool initialised_;
};

void PostResult(const FileDialogResultCallback& callback, BOOL ok, const std::wstring& path) {
  if (!callback) return;
  nbase::ThreadRegistry::PostTaskToThread(MODAL_WND_UI_THREAD_ID, [callback, ok, path] { callback(ok, path); });
}

}  // namespace

CFileDialogEx::CFileDialogEx() {
  std::memset(&ofn, 0, sizeof ofn);
  std::memset(&browse_info, 0, sizeof browse_info);
  std::memset(default_ext, 0, sizeof default_ext);
  std::memset(filter, 0, sizeof filter);
  std::memset(file_name, 0, sizeof file_name);
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file_name;
  ofn.nMaxFile = kPathCapacity;
  ofn.lpstrFilter = filter;
  ofn.lpstrDefExt = default_ext;
  ofn.Flags = OFN_EXPLORER | OFN_EXTENSIONDIFFERENT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  browse_info.pszDisplayName = file_name;
  browse_info.lpszTitle = L"";
  browse_info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
}

bool CFileDialogEx::ShowFolderDialogAsync(FileDialogResultCallback callback) {
  return StartAsync(kFileDialogFolder, std::move(callback));
}

bool CFileDialogEx::ShowSaveDialogAsync(FileDialogResultCallback callback) {
  return StartAsync(kFileDialogSave, std::move(callback));
}

bool CFileDialogEx::StartAsync(FileDialogMode mode, FileDialogResultCallback callback) {
  callback_ = std::move(callback);
  mode_ = mode;
  return SharedRunnerManager()->DoModalAsync(this);
}

void CFileDialogEx::SetFileFilter(const std::map<std::wstring, std::wstring>& filters) {
  std::wstring list;
  for (const auto& [description, pattern] : filters) {
    const size_t entry = description.size() + pattern.size() + 2;
    if (entry > 100 || list.size() + entry + 1 > MAX_PATH) continue;
    list += description;
    list += L'\0';
    list += pattern;
    list += L'\0';
  }
  std::memset(filter, 0, sizeof filter);
  std::memcpy(filter, list.data(), list.size() * sizeof(wchar_t));
}

std::wstring CFileDialogEx::GetSelectedPath() const {
  return std::wstring(file_name, wcsnlen(file_name, kPathCapacity));
}

void CFileDialogEx::ShowModalBlocking() {
  if (mode_ == kFileDialogSave) {
    const BOOL ok = GetSaveFileNameW(&ofn);
    PostResult(callback_, ok, GetSelectedPath());
  } else if (mode_ == kFileDialogFolder) {
    ScopedComApartment apartment;
    wchar_t chosen[MAX_PATH] = {};
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse_info);
    const BOOL ok = item ? SHGetPathFromIDListW(item, chosen) : FALSE;
    if (item) CoTaskMemFree(item);
    PostResult(callback_, ok, chosen);
  }
}
