// CFileDialogEx: the system's save dialog or folder browser, shown on a runner thread
// (async_modal_runner.h) so that the UI thread keeps running. The result (ok, path) comes
// back as a task on the UI thread (MODAL_WND_UI_THREAD_ID); a cancelled dialog reports
// ok = FALSE (the folder browser with an empty path).
//
// Use: create with new, fill the public records (owner and title of both, the initial
// file name in `file_name`, for a save dialog the filter and default extension), then call
// ShowFolderDialogAsync or ShowSaveDialogAsync, which hand the object to the runner (it is
// deleted with its runner). UI thread.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <string>

#include "modal_wnd_base.h"

using FileDialogResultCallback = std::function<void(BOOL ok, const std::wstring& path)>;

enum FileDialogMode { kFileDialogNone = 0, kFileDialogSave = 2, kFileDialogFolder = 3 };

class CFileDialogEx : public ModalWndBase {
 public:
  static constexpr size_t kPathCapacity = MAX_PATH;  // characters, terminating zero included

  CFileDialogEx();
  CFileDialogEx(const CFileDialogEx&) = delete;
  CFileDialogEx& operator=(const CFileDialogEx&) = delete;

  // Start the dialog on its runner; false (nothing shown, no callback) when the runner
  // cannot start. From then on the runner owns this object.
  bool ShowFolderDialogAsync(FileDialogResultCallback callback);
  bool ShowSaveDialogAsync(FileDialogResultCallback callback);
  // Fills the filter buffer with "description\0pattern\0...\0"; entries that do not fit
  // are left out.
  void SetFileFilter(const std::map<std::wstring, std::wstring>& filters);
  // The text of the file buffer up to its first zero.
  std::wstring GetSelectedPath() const;

  void ShowModalBlocking() override;

  OPENFILENAMEW ofn;
  BROWSEINFOW browse_info;
  wchar_t default_ext[64];
  wchar_t filter[MAX_PATH];
  wchar_t file_name[kPathCapacity];

 private:
  bool StartAsync(FileDialogMode mode, FileDialogResultCallback callback);

  FileDialogMode mode_ = kFileDialogNone;
  FileDialogResultCallback callback_;
};
