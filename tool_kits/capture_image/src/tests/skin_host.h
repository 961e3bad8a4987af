// What the capture tests that need the kit share: the shipped capture skin (the themes folder
// staged beside the addon, with global.xml, the layouts and the drawn images), a kit window on
// the test thread whose layout is given as text and built with the capture window's control
// factory, a UI task loop whose posted tasks run while the test pumps messages, and a back
// buffer to paint controls into.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/thread/message_loop.h"
#include "base/win/dib_info.h"
#include "capture_wnd.h"
#include "host/message_pump.h"
#include "ui/core/global_manager.h"
#include "ui/core/render.h"
#include "ui/window/layout_builder.h"
#include "ui/window/window_impl_base.h"

namespace capture_test {

// VELMO_DIST_DIR (a Linux path, as the test harness sets it) + "/themes/", seen from Wine.
inline std::wstring ShippedThemesFolder() {
  const wchar_t* dist = _wgetenv(L"VELMO_DIST_DIR");
  std::wstring folder = L"Z:" + std::wstring(dist ? dist : L"") + L"/themes/";
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  return folder;
}

// Suites that use the shipped skin: the kit starts on it once per suite.
class SkinTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ui::GlobalManager::Startup(ShippedThemesFolder())); }
  static void TearDownTestSuite() { ui::GlobalManager::Shutdown(); }
};

class HostWindow : public ui::WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"CaptureTestHost"; }
  ui::Control* MakeCustomControl(const std::wstring& tag) override { return CaptureWindow::CreateCaptureControl(tag); }
};

// A shown window of `width` x `height` at the screen's origin holding `layout` (the text of a
// layout file), laid out and painted once.
class WindowHost {
 public:
  WindowHost(const std::string& layout, int width, int height) : window_(std::make_unique<HostWindow>()) {
    window_->CreateNativeWindow(nullptr, L"host", WS_POPUP, 0, false, RECT{0, 0, width, height});
    std::wstring error;
    window_->SetRoot(ui::LayoutBuilder::Build(
        layout, [](const std::wstring& tag) { return CaptureWindow::CreateCaptureControl(tag); }, nullptr, &error));
    EXPECT_TRUE(window_->Root()) << ui::WideToUtf8(error);
    window_->ShowNativeWindow();
    PumpUntil([this] { return window_->paint_stats().paints > 0; });
  }
  ~WindowHost() {
    if (window_->GetHWND()) DestroyWindow(window_->GetHWND());
  }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  ui::Window& window() const { return *window_; }
  template <typename T>
  T* Find(const wchar_t* name) const {
    T* found = dynamic_cast<T*>(window_->LookupControl(name));
    EXPECT_NE(found, nullptr) << ui::WideToUtf8(name);
    return found;
  }

  // Dispatches window messages (and so the loop's posted tasks) until `done` or 10 s.
  bool PumpUntil(const std::function<bool()>& done) { return test_host::PumpMessagesUntil(done); }
  void PumpFor(int ms) { test_host::PumpMessagesFor(ms); }

 private:
  nbase::UIMessageLoop loop_;  // before the window: posted tasks outlive no window
  std::unique_ptr<HostWindow> window_;
};

// A back buffer of `width` x `height` to paint controls into, read back as 0xRRGGBB.
class BackBuffer {
 public:
  BackBuffer(int width, int height) { target_.Resize(width, height); }
  void Fill(const std::function<uint32_t(int x, int y)>& colour_at) {
    ::GdiFlush();
    for (int y = 0; y < target_.height(); ++y)
      for (int x = 0; x < target_.width(); ++x) target_.bits()[y * target_.width() + x] = 0xFF000000u | colour_at(x, y);
  }
  void Paint(ui::Control* control) {
    ui::Painter painter(target_, ui::Rect{0, 0, target_.width(), target_.height()});
    control->PaintControl(painter);
  }
  uint32_t At(int x, int y) const {
    ::GdiFlush();
    return target_.bits()[y * target_.width() + x] & 0xFFFFFF;
  }
  HDC dc() const { return target_.dc(); }

 private:
  ui::RenderTarget target_;
};

// A bitmap's pixels, top-down, 0xRRGGBB.
inline std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = nbase::win::TopDown32BitInfo(width, height);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (auto& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace capture_test
