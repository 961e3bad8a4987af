// The uninstaller's first window, opened by MainThread::OnThreadInit.
#include "frame/main_thread.h"

#include <memory>

#include "frame/setup_threads.h"
#include "window/prompts.h"
#include "window/setup_form.h"

// With another installer or uninstaller running, only the box that says so; otherwise the
// main window, centred on the work area and brought to the front.
void OpenStartWindow(bool another_instance_running) {
  if (another_instance_running) {
    ShowAlreadyRunningBox();
    return;
  }
  auto owned = std::make_unique<SetupForm>();
  // Caption, system menu, sizing frame and minimise box (0x00CE0000).
  HWND hwnd = owned->CreateNativeWindow(nullptr, L"velmo.exe安装程序",
                                        WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, true);
  if (!hwnd) {
    PostQuitToUiThread();  // nothing to show: the program ends
    return;
  }
  SetupForm* form = owned.release();  // deletes itself after its last message
  form->CentreOverOwner();
  form->ShowNativeWindow(true, true);
  ::SetForegroundWindow(hwnd);
}
