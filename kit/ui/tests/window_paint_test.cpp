// Invariants of a kit window's repainting and mouse handling:
// - a change of layout repaints only what changed on the screen: for a panel that is one
//   uniform fill, the stripes it newly covers or no longer covers; for a control with content,
//   its old and new places; never the whole window;
// - an image named by a disk path is read anew whenever a control names it, so a file
//   rewritten under the same name (same size, same time stamp) never shows its old content;
// - a window keeps the mouse captured while the left button is down, also when its own
//   handler takes the press.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/message_pump.h"
#include "ui/ui.h"

namespace ui {
namespace {

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, buffer);
  std::wstring folder = std::wstring(buffer) + L"kit_paint_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(WideToUtf8(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 2 x 1 pixel 24-bit BMP of two colours (0xRRGGBB).
std::string TwoPixelBmp(uint32_t left, uint32_t right) {
  std::string bmp(54 + 8, '\0');
  auto put32 = [&bmp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 1);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, 8);
  for (int i = 0; i < 2; ++i) {
    uint32_t c = i == 0 ? left : right;
    bmp[54 + i * 3 + 0] = static_cast<char>(c & 0xFF);
    bmp[54 + i * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
    bmp[54 + i * 3 + 2] = static_cast<char>((c >> 16) & 0xFF);
  }
  return bmp;
}

class PaintedWindow : public WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"KitPaintedWindow"; }
  std::wstring SkinFile() const override { return L"painted.xml"; }
  LRESULT OnWmLButtonDown(UINT, WPARAM, LPARAM, bool& handled) override {
    handled = take_presses;
    return 0;
  }
  void OnWindowGone(HWND hwnd) override {
    WindowImplBase::OnWindowGone(hwnd);
    gone = true;
  }
  bool take_presses = false;
  bool gone = false;
};

class WindowPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolder();
    WriteFile(folder_ + L"painted.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" shadowattached="false">
  <Box bkcolor="#FF336699">
    <Control name="panel" width="100" height="50" bkcolor="#80000000"/>
    <Label name="label" width="60" height="20" margin="0,100,0,0" text="moves" bkcolor="#FFFFFFFF"/>
    <Control name="frame" width="30" height="30" margin="200,0,0,0" bordersize="1" bordercolor="#FF00FF00"/>
  </Box>
</Window>)");
    ASSERT_TRUE(GlobalManager::Startup(folder_));
    window_ = std::make_unique<PaintedWindow>();
    ASSERT_TRUE(window_->CreateNativeWindow(nullptr, L"painted", WS_POPUP, 0, false, RECT{0, 0, 400, 300}));
    window_->ShowNativeWindow();
    ASSERT_TRUE(PumpUntil([&] { return window_->paint_stats().paints > 0; }));
    PumpFor(100);
  }
  void TearDown() override {
    if (window_ && window_->GetHWND()) DestroyWindow(window_->GetHWND());
    window_.reset();
    GlobalManager::Shutdown();
  }

  static bool PumpUntil(const std::function<bool()>& done) { return test_host::PumpMessagesUntil(done); }
  static void PumpFor(int ms) { test_host::PumpMessagesFor(ms); }
  // The pixels the next paint covers after `change`.
  unsigned long long PaintedAfter(const std::function<void()>& change) {
    const auto before = window_->paint_stats().paints;
    change();
    EXPECT_TRUE(PumpUntil([&] { return window_->paint_stats().paints > before; }));
    PumpFor(50);  // a paint split over several messages adds up below
    return window_->paint_stats().last_pixels;
  }

  std::wstring folder_;
  std::unique_ptr<PaintedWindow> window_;
};

TEST_F(WindowPaintTest, LayoutChangesRepaintOnlyWhatChanged) {
  const auto whole = 400ull * 300ull;
  // Fault: a layout change repainting the whole window (a 4K capture window would redraw
  // 8 million pixels on every mouse move).
  EXPECT_EQ(PaintedAfter([&] { window_->LookupControl(L"panel")->SetFixedWidth(110); }), 10ull * 50ull);
  EXPECT_EQ(PaintedAfter([&] { window_->LookupControl(L"panel")->SetFixedHeight(45); }), 110ull * 5ull);
  // A control with content repaints its old and its new place.
  EXPECT_EQ(PaintedAfter([&] { window_->LookupControl(L"label")->SetOuterMargin({10, 100, 0, 0}); }),
            70ull * 20ull);
  // A border is content too (it moves with the rectangle).
  EXPECT_EQ(PaintedAfter([&] { window_->LookupControl(L"frame")->SetOuterMargin({200, 40, 0, 0}); }),
            30ull * 30ull * 2);
  // Hiding a fill panel repaints what it covered.
  EXPECT_EQ(PaintedAfter([&] { window_->LookupControl(L"panel")->SetShown(false); }), 110ull * 45ull);
  EXPECT_LT(window_->paint_stats().last_pixels, whole);
}

TEST_F(WindowPaintTest, DiskImageIsReadAnewWhenNamedAgain) {
  const std::wstring path = folder_ + L"screen.bmp";
  WriteFile(path, TwoPixelBmp(0xFF0000, 0x00FF00));
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME stamp{};
  GetFileTime(file, nullptr, nullptr, &stamp);
  CloseHandle(file);

  Control* panel = window_->LookupControl(L"panel");
  panel->SetBackgroundImage(path);
  auto first = ImageCache::Find(path, L"");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixels()[0] & 0xFFFFFF, 0xFF0000u);

  // The same size and the same time stamp: only reading the file again can tell.
  WriteFile(path, TwoPixelBmp(0x0000FF, 0x00FF00));
  file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFileTime(file, nullptr, nullptr, &stamp);
  CloseHandle(file);

  // Fault: the cache serving the earlier content (a capture showing the previous screen).
  panel->SetBackgroundImage(path);
  auto second = ImageCache::Find(path, L"");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->pixels()[0] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(WindowPaintTest, LeftButtonKeepsTheMouseAlsoWhenTheWindowTakesThePress) {
  HWND hwnd = window_->GetHWND();
  for (bool take : {false, true}) {
    window_->take_presses = take;
    // Fault: a press that the window's own handler takes (a capture window's drag) leaves
    // the mouse uncaptured, so the drag stops at the window's edge.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(350, 250));
    EXPECT_EQ(GetCapture(), hwnd) << "take=" << take;
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(350, 250));
    EXPECT_NE(GetCapture(), hwnd) << "take=" << take;
  }
}

TEST_F(WindowPaintTest, DestroyingTheThreadsWindowsEndsEachOnce) {
  // Fault: windows left alive when a UI thread ends (their fonts and images then outlive
  // the kit's shutdown).
  EXPECT_EQ(Window::DestroyWindowsOfThisThread(), 1);
  EXPECT_TRUE(window_->gone);
  EXPECT_EQ(Window::DestroyWindowsOfThisThread(), 0);
}

}  // namespace
}  // namespace ui
