// The test program has no windows; MainThread's start-up calls this.
#include "frame/main_thread.h"

void OpenStartWindow(bool) {}
