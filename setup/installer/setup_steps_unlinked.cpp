// Stand-ins while the setup data model is not part of the build (it carries the registry
// delete list and the silent install stands on it).
#include "installer/setup_steps.h"

#include "base/log/log.h"

void QueueOldAutorunRemoval() {}

int RunSilentInstall() {
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"silent install is not part of this build");
  return kSilentInstallUnexpected;
}
