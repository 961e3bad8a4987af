// The uninstaller's message boxes (MsgForm). Each shows at once and answers later through
// its callback, posted to the UI thread. UI thread only.
#pragma once

#include <windows.h>

#include <functional>

// The box about another running installer or uninstaller (no owner); whatever closes it,
// the program ends (OnAlreadyRunningBoxClosed).
void ShowAlreadyRunningBox();

// The prompt over `owner` that offers to end the running client; `on_result` receives the
// box's result (1: its button, 0: closed).
void ShowClientRunningPrompt(HWND owner, std::function<void(int)> on_result);
