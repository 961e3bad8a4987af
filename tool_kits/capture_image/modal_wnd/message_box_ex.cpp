#include "message_box_ex.h"

#include "async_modal_runner.h"

CMessageBoxEx::CMessageBoxEx(HWND owner, std::wstring text, std::wstring caption)
    : owner_(owner), text_(std::move(text)), caption_(std::move(caption)) {}

bool CMessageBoxEx::ShowAsync() { return SharedRunnerManager()->DoModalAsync(this); }

void CMessageBoxEx::ShowModalBlocking() {
  // Topmost: its owner may be a topmost window that covers the screen.
  MessageBoxW(owner_, text_.c_str(), caption_.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}
