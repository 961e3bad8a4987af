// Stand-in while the message box is not part of this build: logs and answers as if the box
// had been closed.
#include "window/prompts.h"

#include <utility>

#include "base/log/log.h"
#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"

void ShowAlreadyRunningBox() {
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"another installer is running");
  OnAlreadyRunningBoxClosed(0);
}

void ShowClientRunningPrompt(HWND, std::function<void(int)> on_result) {
  KIT_LOG(nbase::LV_APP, "setup.cpp", 0, L"client running: no message box in this build");
  nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [on_result = std::move(on_result)] { on_result(0); });
}
