// The installer's first window, opened by MainThread::OnThreadInit.
#include "frame/main_thread.h"

#include "base/log/log.h"
#include "frame/setup_threads.h"
#include "msgbox/msg_form.h"

// Where the windows are created: with another installer running, the box that says
// "Pelaro安装程序正在运行" (whatever closes it, OnAlreadyRunningBoxClosed ends the program);
// otherwise the main window SetupForm, captioned "Pelaro安装程序". SetupForm is not built
// yet, so that run logs it and ends as if the window had closed.
void OpenStartWindow(bool another_instance_running) {
  if (another_instance_running) {
    KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"another installer is running");
    MsgForm* box = CreateMsgForm();
    if (!box) {
      OnAlreadyRunningBoxClosed(kMsgBoxClosed);
      return;
    }
    box->title = L"STRING_TIPS";
    box->SetContent(L"Pelaro安装程序正在运行", false)
        ->AddButton(L"STRING_OK", false)
        ->ShowModal(nullptr, OnAlreadyRunningBoxClosed);
    return;
  }
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"main window SetupForm not built yet");
  PostQuitToUiThread();
}
