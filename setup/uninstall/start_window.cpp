// The uninstaller's first window, opened by MainThread::OnThreadInit.
#include "frame/main_thread.h"

#include "base/log/log.h"
#include "frame/setup_threads.h"

// With another installer or uninstaller running, the box that says so; otherwise the main
// window. The window kit's boxes and forms are not linked into this build yet, so the run
// logs that and ends as if the window had closed.
void OpenStartWindow(bool another_instance_running) {
  if (another_instance_running) {
    KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"another installer is running");
    OnAlreadyRunningBoxClosed(0);
    return;
  }
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"no window kit in this build");
  PostQuitToUiThread();
}
