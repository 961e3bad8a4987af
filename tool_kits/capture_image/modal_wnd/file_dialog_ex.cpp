#include "file_dialog_ex.h"

#include <algorithm>
#include <cassert>
#include <cwchar>
#include <iterator>

#include "async_modal_runner.h"
#include "base/thread/thread_registry.h"

CFileDialogEx::CFileDialogEx() {
  save_record.lStructSize = sizeof(OPENFILENAMEW);  // the full record: 88 bytes in the 32-bit build
  save_record.lpstrFile = file;
  save_record.nMaxFile = 260;
  save_record.lpstrFilter = filter;
  save_record.lpstrDefExt = default_extension;
  save_record.Flags = OFN_EXPLORER | OFN_EXTENSIONDIFFERENT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
#if !MODAL_WND_ADDON_BUILD
  folder_record.pszDisplayName = file;
  folder_record.lpszTitle = L"";
  folder_record.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
#endif
}

#if !MODAL_WND_ADDON_BUILD
bool CFileDialogEx::ShowFolderDialogAsync(FileDialogResultCallback callback) {
  callback_ = std::move(callback);
  mode_ = kFileDialogFolder;
  return SharedRunnerManager()->DoModalAsync(this);
}
#endif

bool CFileDialogEx::ShowSaveDialogAsync(FileDialogResultCallback callback) {
  callback_ = std::move(callback);
  mode_ = kFileDialogSave;
  return SharedRunnerManager()->DoModalAsync(this);
}

void CFileDialogEx::SetFileFilter(const std::map<std::wstring, std::wstring>& filters) {
  // The dialog reads description and pattern pairs until an empty description. A list
  // longer than the buffer keeps only the entries that fit whole, so a cut list still
  // ends in the buffer and offers no half pattern.
  const size_t kMaxListLength = std::size(filter) - 1;  // the last character stays NUL
  std::wstring list;
  for (const auto& [description, pattern] : filters) {
    const size_t entry_length = description.size() + pattern.size() + 2;
    if (list.size() + entry_length + 1 > kMaxListLength) break;
    list += description;
    list.push_back(L'\0');
    list += pattern;
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  std::fill(std::begin(filter), std::end(filter), L'\0');
  std::copy(list.begin(), list.end(), filter);
}

std::wstring CFileDialogEx::GetSelectedPath() const { return std::wstring(file, wcsnlen(file, 260)); }

void CFileDialogEx::SetOwner(HWND owner) {
  save_record.hwndOwner = owner;
#if !MODAL_WND_ADDON_BUILD
  folder_record.hwndOwner = owner;
#endif
}

void CFileDialogEx::SetTitle(const std::wstring& title) {
  title_ = title;
  save_record.lpstrTitle = title_.c_str();
#if !MODAL_WND_ADDON_BUILD
  folder_record.lpszTitle = title_.c_str();
#endif
}

void CFileDialogEx::SetInitialPath(const std::wstring& path) {
  std::fill(std::begin(file), std::end(file), L'\0');
  std::copy_n(path.begin(), std::min<size_t>(path.size(), 259), file);
}

void CFileDialogEx::ShowModalBlocking() {
  // The callback travels with the result: the dialog object goes with its runner.
  FileDialogResultCallback callback = callback_;
  if (mode_ == kFileDialogSave) {
    BOOL ok = GetSaveFileNameW(&save_record);
    std::wstring path = GetSelectedPath();
    nbase::ThreadRegistry::PostTaskToThread(kModalWndUiThread, [callback, ok, path] {
      if (callback) callback(ok, path);
    });
  }
#if !MODAL_WND_ADDON_BUILD
  else if (mode_ == kFileDialogFolder) {
    LPITEMIDLIST items = SHBrowseForFolderW(&folder_record);
    wchar_t chosen[260] = {};
    BOOL ok = items && SHGetPathFromIDListW(items, chosen);
    if (items) CoTaskMemFree(items);
    std::wstring path = chosen;
    nbase::ThreadRegistry::PostTaskToThread(kModalWndUiThread, [callback, ok, path] {
      if (callback) callback(ok, path);
    });
  }
#else
  else {
    assert(FALSE && "a save dialog is the only mode of this build");
  }
#endif
}
