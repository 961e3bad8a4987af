// The test program has no windows; MainThread's start-up calls this, and a test may look
// at the state the start-up left for the windows.
#include "frame/main_thread.h"

#include <functional>

std::function<void(bool)> g_on_start_window;

void OpenStartWindow(bool another_instance_running) {
  if (g_on_start_window) g_on_start_window(another_instance_running);
}
