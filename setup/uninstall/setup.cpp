// The uninstaller's entry point: process set-up, the log in the local application-data
// folder, the UI thread object MainThread with its message loop on this thread, and,
// once the loop has ended, the deletion of this executable when a removal was started.
// There is no silent mode. The exit-callback registry lives to the very end of wWinMain.
#include <windows.h>

#include <clocale>

#include "base/at_exit.h"
#include "base/log/log.h"
#include "frame/compat_flag.h"
#include "frame/main_thread.h"
#include "frame/setup_log.h"
#include "frame/single_instance.h"
#include "log_folder.h"
#include "self_delete.h"
#include "uninstall_command_line.h"

namespace {
constexpr char kLogSource[] = "setup.cpp";
}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPWSTR /*command_line*/, int /*show*/) {
  nbase::AtExitManager at_exit;
  std::setlocale(LC_ALL, "chs");
  ConfigureLog(GetLogFilePath());
  SetCompatPersistedFlag();
  ParseUninstallCommandLine();  // "/zaz-erudaz=true" is accepted and changes nothing
  KIT_LOG(nbase::LV_APP, kLogSource, 171, L"------- start setup -------");
  KIT_LOG(nbase::LV_APP, kLogSource, 172, L"app: run message loop");
  {
    MainThread main_thread(IsAnotherInstallerRunning());
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  }
  ClearCompatPersistedFlag();
  KIT_LOG(nbase::LV_APP, kLogSource, 180, L"app: leave message loop");
  if (SelfDeletePending) SelfDelete();
  return 0;
}
