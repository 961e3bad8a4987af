// Invariants of a kit window's close request:
// - without a close fade, WM_CLOSE is posted at once with the request's code;
// - with one, the window takes no input and fades out (to nothing) before WM_CLOSE comes,
//   not earlier than the fade's time, with the first request's code and only once; a plain
//   window and a per-pixel alpha window both fade;
// - a WM_CLOSE refused at the fade's end gives the window back: opaque, taking input, able
//   to fade out again.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/message_pump.h"
#include "ui/ui.h"
#include "ui/window/layout_builder.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

class ClosingWindow : public WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"KitClosingWindow"; }
  LRESULT OnWmClose(UINT, WPARAM wparam, LPARAM, bool& handled) override {
    closes.push_back({wparam, Clock::now(), CurrentAlpha()});
    handled = refuse;
    return 0;
  }
  // What the window shows of itself: its layered alpha (plain windows) or the constant alpha
  // its presents carry (per-pixel alpha windows).
  BYTE CurrentAlpha() const {
    if (IsLayeredWindow()) return FadeAlpha();
    BYTE alpha = 255;
    DWORD flags = 0;
    if ((GetWindowLongW(GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED) &&
        GetLayeredWindowAttributes(GetHWND(), nullptr, &alpha, &flags) && (flags & LWA_ALPHA)) {
      return alpha;
    }
    return 255;
  }

  struct Close {
    WPARAM code;
    Clock::time_point at;
    BYTE alpha;
  };
  std::vector<Close> closes;
  bool refuse = false;
};

class WindowCloseTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(GlobalManager::Startup(temp));
  }
  void TearDown() override {
    if (window_ && window_->GetHWND()) DestroyWindow(window_->GetHWND());
    window_.reset();
    GlobalManager::Shutdown();
  }
  // A shown window (per-pixel alpha when `layered`) with a panel, painted once.
  ClosingWindow* Open(bool layered) {
    window_ = std::make_unique<ClosingWindow>();
    EXPECT_TRUE(window_->CreateNativeWindow(nullptr, L"closing", WS_POPUP, 0, layered, RECT{0, 0, 200, 100}));
    std::wstring error;
    window_->SetRoot(LayoutBuilder::Build(R"(<Window><Box bkcolor="#FF336699"/></Window>)", nullptr, nullptr, &error));
    window_->ShowNativeWindow();
    EXPECT_TRUE(test_host::PumpMessagesUntil([this] { return window_->paint_stats().paints > 0; }));
    return window_.get();
  }
  static bool CloseQueued(HWND hwnd) {
    MSG msg;
    return PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
  }

  std::unique_ptr<ClosingWindow> window_;
};

TEST_P(WindowCloseTest, WithoutAFadeTheCloseIsPostedAtOnce) {
  ClosingWindow* window = Open(GetParam());
  window->PostCloseWithCode(5);
  // Fault: a fade (or a delay) for a window that did not ask for one: the programs' windows
  // close as soon as they are told.
  EXPECT_TRUE(CloseQueued(window->GetHWND()));
  EXPECT_TRUE(IsWindowEnabled(window->GetHWND()));
  EXPECT_FALSE(window->IsFadingOut());
  test_host::PumpMessagesUntil([window] { return !window->closes.empty(); });
  ASSERT_EQ(window->closes.size(), 1u);
  EXPECT_EQ(window->closes[0].code, 5u);
}

TEST_P(WindowCloseTest, AFadingCloseFadesOutWithoutInputThenCloses) {
  ClosingWindow* window = Open(GetParam());
  HWND hwnd = window->GetHWND();
  window->refuse = true;  // the window stays to be looked at after its WM_CLOSE
  window->SetCloseFade(300);
  const Clock::time_point asked = Clock::now();
  window->PostCloseWithCode(7);
  window->PostCloseWithCode(9);  // while it fades: dropped
  // Faults: WM_CLOSE posted at once; input still taken while the window goes.
  EXPECT_FALSE(CloseQueued(hwnd));
  EXPECT_TRUE(window->IsFadingOut());
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  std::vector<BYTE> alphas;
  ASSERT_TRUE(test_host::PumpMessagesUntil([&] {
    if (window->IsFadingOut()) alphas.push_back(window->CurrentAlpha());
    return !window->closes.empty();
  }));
  test_host::PumpMessagesFor(100);
  // Faults: closing before the fade's time, with the second request's code or twice; a fade
  // that does not reach nothing or that brightens on the way.
  ASSERT_EQ(window->closes.size(), 1u);
  EXPECT_EQ(window->closes[0].code, 7u);
  EXPECT_GE(window->closes[0].at - asked, std::chrono::milliseconds(300));
  EXPECT_EQ(window->closes[0].alpha, 0);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1]) << i;

  // Refused: the window is back as it was, and a new request fades it out again. Fault: a
  // window left invisible and deaf after a refused close.
  EXPECT_FALSE(window->IsFadingOut());
  EXPECT_EQ(window->CurrentAlpha(), 255);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  window->PostCloseWithCode(3);
  EXPECT_TRUE(window->IsFadingOut());
  window->refuse = false;
  ASSERT_TRUE(test_host::PumpMessagesUntil([window] { return window->closes.size() == 2; }));
  EXPECT_EQ(window->closes[1].code, 3u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndLayered, WindowCloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Layered" : "Plain"; });

}  // namespace
}  // namespace ui
