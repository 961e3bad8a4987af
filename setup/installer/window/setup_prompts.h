// The main window's boxes and dialogs: message boxes (MsgForm), the folder dialog
// (CFileDialogEx on its own thread) and the licence viewer. Results come back as tasks on
// thread 1 (the UI thread), which is also the only thread that may call these.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct PromptText {
  std::wstring title_id;       // a string-table id; empty: no title
  std::wstring content;        // literal text, or a string-table id when content_is_id
  bool content_is_id = false;
  std::vector<std::pair<std::wstring, bool>> buttons;  // (string-table id, highlighted)
};

// Shows a message box over `owner` (may be null); `on_result` (may be empty) receives the
// box's result (0 closed, 1, 2 or 4 for its buttons) on thread 1.
void ShowPrompt(HWND owner, const PromptText& prompt, std::function<void(int)> on_result);

// Opens the system folder browser on its own thread; `on_chosen` receives (ok, folder) on
// thread 1. `initial` goes to the dialog's path buffer when it fits.
void ShowFolderPrompt(HWND owner, const std::wstring& initial, const std::wstring& title,
                      std::function<void(bool, const std::wstring&)> on_chosen);

// Copies `text` into a path buffer of `capacity` characters: a text that does not fit,
// terminating zero included, leaves the buffer empty (a cut path would name another
// folder).
void CopyInitialFolder(const std::wstring& text, wchar_t* buffer, size_t capacity);

// The licence viewer.
void ShowLicence();
