// ui::Window: close requests and the fade out before a window closes.
#include "base/win/windows_version.h"
#include "ui/window/control_probe.h"
#include "ui/window/window.h"

namespace ui {
namespace {

constexpr UINT kFadeStepMs = 15;  // about one step per frame

}  // namespace

void Window::RequestClose(WPARAM code) {
  if (!hwnd_ || fade_.running) return;  // during a fade the first request's code closes
  if (close_requested_unix_ms_ == 0) close_requested_unix_ms_ = ProbeClockNow();
  // Windows before Vista close at once: their windows do not fade.
  if (close_fade_ms_ > 0 && nbase::IsWindowsAtLeast(6, 0) && StartCloseFade(code)) return;
  PostMessageW(hwnd_, WM_CLOSE, code, 0);
}

bool Window::StartCloseFade(WPARAM code) {
  const LONG ex_style = GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (!layered_) {
    // A window painted through WM_PAINT fades as a whole: a layered window of one alpha.
    SetWindowLongW(hwnd_, GWL_EXSTYLE, ex_style | WS_EX_LAYERED);
    if (!SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA)) {
      SetWindowLongW(hwnd_, GWL_EXSTYLE, ex_style);
      return false;
    }
  }
  if (!SetTimer(hwnd_, kCloseFadeTimer, kFadeStepMs, nullptr)) {
    if (!layered_) SetWindowLongW(hwnd_, GWL_EXSTYLE, ex_style);
    return false;
  }
  fade_ = CloseFade{true, false, code, GetTickCount64(), 255};
  // A window on its way out takes no input: a click meant for what lies below, or a second
  // key, must not act on it.
  EnableWindow(hwnd_, FALSE);
  return true;
}

void Window::StepCloseFade() {
  if (!fade_.running || fade_.close_posted) return;
  const ULONGLONG elapsed = GetTickCount64() - fade_.started_ms;
  const auto duration = static_cast<ULONGLONG>(close_fade_ms_);
  if (elapsed < duration) {
    ApplyFadeAlpha(static_cast<BYTE>(255 - 255 * elapsed / duration));
    return;
  }
  KillTimer(hwnd_, kCloseFadeTimer);
  ApplyFadeAlpha(0);
  fade_.close_posted = true;
  PostMessageW(hwnd_, WM_CLOSE, fade_.code, 0);
}

void Window::ApplyFadeAlpha(BYTE alpha) {
  fade_.alpha = alpha;
  if (!layered_) {
    SetLayeredWindowAttributes(hwnd_, 0, alpha, LWA_ALPHA);
  } else if (target_.width() > 0) {
    Present(nullptr, {ClientArea()});  // the same pixels with the new constant alpha
  }
}

void Window::OnCloseRefused() {
  if (!fade_.close_posted || !hwnd_) return;
  // The window stays: as it was before the request.
  fade_ = CloseFade{};
  ApplyFadeAlpha(255);
  if (!layered_) SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  EnableWindow(hwnd_, TRUE);
  InvalidateAll();
}

}  // namespace ui
