// ModalWndBase: a window that can be shown modally on a runner thread of its own
// (AsyncModalRunner), so that the UI thread's message loop keeps running meanwhile.
#pragma once

class ModalWndBase {
 public:
  // Shows the window on the calling (runner) thread, returns once it is closed and hands
  // the result on (as a task posted to the UI thread).
  virtual void ShowModalBlocking() = 0;
  virtual ~ModalWndBase() = default;
};
