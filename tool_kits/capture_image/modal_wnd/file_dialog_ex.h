// CFileDialogEx: the system's save dialog or folder browser, shown on a runner thread
// (AsyncModalRunner) so the UI thread keeps running; its result reaches the UI thread as a
// posted task: callback(ok, path). A cancelled folder browser gives (FALSE, empty path), a
// cancelled save dialog (FALSE, the file buffer's text).
//
// The caller makes the dialog with new, fills the public records (owner, title, initial
// file name; for a save dialog the filter and the default extension), then starts it with
// ShowFolderDialogAsync or ShowSaveDialogAsync, which hand it to the shared runner manager:
// from then on the runner owns it. When the dialog cannot start it is never shown, the
// callback is never called and the call returns false. Start it on the UI thread.
// The capture addon's build (MODAL_WND_ADDON_BUILD) has the save dialog only.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <string>

#include "modal_wnd_base.h"

using FileDialogResultCallback = std::function<void(BOOL ok, const std::wstring& path)>;

enum FileDialogMode : int32_t { kFileDialogNone = 0, kFileDialogSave = 2, kFileDialogFolder = 3 };

class CFileDialogEx : public ModalWndBase {
 public:
  CFileDialogEx();
  ~CFileDialogEx() override = default;
  CFileDialogEx(const CFileDialogEx&) = delete;
  CFileDialogEx& operator=(const CFileDialogEx&) = delete;

#if !MODAL_WND_ADDON_BUILD
  bool ShowFolderDialogAsync(FileDialogResultCallback callback);
#endif
  bool ShowSaveDialogAsync(FileDialogResultCallback callback);
  // Each entry as description, NUL, pattern, NUL; then a final NUL. The list takes at most
  // 259 characters of the 260-character buffer: the entries that do not fit whole are left
  // out, so a cut list still ends in two NULs after a whole entry.
  void SetFileFilter(const std::map<std::wstring, std::wstring>& filters);
  // The file buffer's text up to its first NUL.
  std::wstring GetSelectedPath() const;
  void ShowModalBlocking() override;

  // Conveniences over the records below.
  void SetOwner(HWND owner);
  void SetTitle(const std::wstring& title);
  // The initial file name (cut to 259 characters).
  void SetInitialPath(const std::wstring& path);

  OPENFILENAMEW save_record{};
#if !MODAL_WND_ADDON_BUILD
  BROWSEINFOW folder_record{};
#endif
  wchar_t default_extension[64] = {};
  wchar_t filter[260] = {};
  wchar_t file[260] = {};

 private:
  FileDialogMode mode_ = kFileDialogNone;
  FileDialogResultCallback callback_;
  std::wstring title_;
};
