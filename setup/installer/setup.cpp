// The installer's entry point: process set-up, command line, log, then either the silent
// install on this thread or the windowed installer on the UI thread object MainThread.
// The exit-callback registry lives to the very end of wWinMain, so its callbacks run
// after every other step, also after a silent install.
#include <windows.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "base/at_exit.h"
#include "base/log/log.h"
#include "frame/command_line_settings.h"
#include "frame/compat_flag.h"
#include "frame/main_thread.h"
#include "frame/setup_log.h"
#include "frame/single_instance.h"
#include "setup_data.h"
#include "silent/silent_install.h"

namespace {

// The installer's log lies beside its executable.
std::wstring GetLogFilePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  const size_t slash = folder.find_last_of(L'\\');
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  return folder + L"vuz_oruzu_zad.txt";
}

void RunWindowedInstaller() {
  SetCompatPersistedFlag();
  KIT_LOG(nbase::LV_APP, "setup.cpp", 171, L"------- start setup -------");
  KIT_LOG(nbase::LV_APP, "setup.cpp", 172, L"app: run message loop");
  {
    MainThread main_thread(IsAnotherInstallerRunning());
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  }
  ClearCompatPersistedFlag();
  KIT_LOG(nbase::LV_APP, "setup.cpp", 180, L"app: leave message loop");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPWSTR command_line, int /*show*/) {
  // Runs the exit callbacks (e.g. of the folder dialogs' runner manager) when main ends.
  nbase::AtExitManager at_exit;
  std::setlocale(LC_ALL, "chs");
  CSetupData::QueueOldAutorunRemoval();
  ParseCommandLine();
  std::printf("cmd string:\n%ls\n", command_line ? command_line : L"");
  std::fflush(stdout);
  ConfigureLog(GetLogFilePath());

  // The silent install neither writes the compatibility entry nor takes the mutex; its
  // exit code tells how it went. A windowed run always ends with 0.
  if (SilentMode) return RunSilentInstall();
  RunWindowedInstaller();
  return 0;
}
