// A window that can be shown modally on a runner thread of its own (AsyncModalRunner), so
// that the UI thread's message loop keeps running while a blocking system dialog is open.
#pragma once

class ModalWndBase {
 public:
  // Shows the window, returns when it is closed and hands the result on (runner thread).
  virtual void ShowModalBlocking() = 0;
  virtual ~ModalWndBase() = default;
};
