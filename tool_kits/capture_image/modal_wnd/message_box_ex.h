// CMessageBoxEx: the system's message box (one OK button, a warning icon) over an owner
// window, shown on a runner thread (AsyncModalRunner) so the UI thread keeps running; the
// owner takes no input until the box is closed, and a UI thread that ends its dialogs
// (CancelAllRunners) ends the box too.
//
// The caller makes the box with new and starts it with ShowAsync, which hands it to the
// shared runner manager: from then on the runner owns it. A box that cannot start is never
// shown and ShowAsync returns false. Start it on the UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "modal_wnd_base.h"

class CMessageBoxEx : public ModalWndBase {
 public:
  CMessageBoxEx(HWND owner, std::wstring text, std::wstring caption);
  CMessageBoxEx(const CMessageBoxEx&) = delete;
  CMessageBoxEx& operator=(const CMessageBoxEx&) = delete;

  bool ShowAsync();
  void ShowModalBlocking() override;

 private:
  HWND owner_;
  std::wstring text_;
  std::wstring caption_;
};
