// The installer's first window, opened by MainThread::OnThreadInit on the UI thread.
#include <windows.h>

#include <memory>

#include "frame/main_thread.h"
#include "frame/setup_threads.h"
#include "msgbox/msg_form.h"
#include "window/setup_wnd.h"

namespace {

// Another installer or the uninstaller holds the single-instance mutex: only the box that
// says so; whatever closes it, OnAlreadyRunningBoxClosed ends the program.
void ShowAlreadyRunningBox() {
  MsgForm* box = CreateMsgForm();
  if (!box) {
    OnAlreadyRunningBoxClosed(kMsgBoxClosed);
    return;
  }
  box->title = L"STRING_TIPS";
  box->SetContent(L"Pelaro安装程序正在运行", false)
      ->AddButton(L"STRING_OK", false)
      ->ShowModal(nullptr, OnAlreadyRunningBoxClosed);
}

// The main window, captioned "Pelaro安装程序"; its last message ends the program.
void ShowSetupForm() {
  auto owned = std::make_unique<SetupForm>();
  constexpr DWORD kStyle = 0x00CE0000;  // caption, system menu, sizing frame, minimise box
  if (!owned->CreateNativeWindow(nullptr, L"Pelaro安装程序", kStyle, 0, true)) {
    PostQuitToUiThread();  // no window will ever end the loop
    return;
  }
  SetupForm* form = owned.release();  // deletes itself after its last message
  form->CentreOverOwner();
  if (IsWindow(form->GetHWND())) ShowWindow(form->GetHWND(), SW_SHOWNORMAL);
  SetForegroundWindow(form->GetHWND());
}

}  // namespace

void OpenStartWindow(bool another_instance_running) {
  if (another_instance_running) {
    ShowAlreadyRunningBox();
  } else {
    ShowSetupForm();
  }
}
