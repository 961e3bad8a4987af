// Stand-ins while the setup data model is not part of the build (it carries the registry
// delete list, and the silent install and the main window stand on it).
#include "installer/setup_steps.h"

#include "base/log/log.h"
#include "frame/main_thread.h"
#include "frame/setup_threads.h"

void QueueOldAutorunRemoval() {}

int RunSilentInstall() {
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"silent install is not part of this build");
  return kSilentInstallUnexpected;
}

// Without the main window the run ends as if its window had closed.
void OpenStartWindow(bool another_instance_running) {
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"no main window in this build");
  if (another_instance_running) {
    OnAlreadyRunningBoxClosed(0);
  } else {
    PostQuitToUiThread();
  }
}
