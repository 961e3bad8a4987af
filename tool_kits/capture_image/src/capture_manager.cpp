#include "capture_manager.h"

#include <memory>
#include <utility>

#include "capture_wnd.h"

CaptureManager& CaptureManager::Instance() {
  static CaptureManager manager;
  return manager;
}

bool CaptureManager::BeginCapture(Completion completion) {
  std::lock_guard<std::mutex> guard(lock_);
  if (capturing_.load()) return false;
  completion_ = std::move(completion);
  capturing_.store(true);
  return true;
}

CaptureManager::Completion CaptureManager::EndCapture() {
  std::lock_guard<std::mutex> guard(lock_);
  capturing_.store(false);
  return std::exchange(completion_, Completion());
}

bool CaptureManager::OpenCaptureWindow(Completion completion, const std::wstring& save_dir,
                                       const std::wstring& send_info) {
  if (!BeginCapture(std::move(completion))) return false;
  auto window = std::make_unique<CaptureWindow>(save_dir);
  window->SetSendInfo(send_info);
  if (window->CreateNativeWindow(nullptr, L"CaptureWindow", WS_POPUP, WS_EX_TOPMOST, false)) {
    // The window owns itself from here on; a layout it cannot work with ends it at once
    // (its end reports the result).
    CaptureWindow* shown = window.release();
    if (shown->IsUsable()) {
      shown->ShowNativeWindow(true, true);
      return true;
    }
    DestroyWindow(shown->GetHWND());  // deletes the window
    return false;
  }
  window.reset();
  if (Completion ended = EndCapture()) ended(false, std::wstring());
  return false;
}
