#include "frame/main_form.h"

#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"

std::atomic<bool> MainWindowClosing{false};

void MainFormBase::OnWindowGone(HWND hwnd) {
  MainWindowClosing = true;
  if (nbase::ThreadRegistry::CurrentThreadId() != -1)
    nbase::ThreadRegistry::PostToCurrentLoop([] { PostQuitToUiThread(); });
  ui::WindowImplBase::OnWindowGone(hwnd);
  delete this;
}
