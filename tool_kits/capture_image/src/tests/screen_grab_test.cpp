// Invariants: a crop is made only when the annotations were drawn: a send or save never gets
// a picture whose annotations could not be drawn as the user saw them; the annotations never
// enter the grab itself (the frozen screen), so a cancelled save leaves nothing to be drawn
// twice; and the displays' own modes give the virtual screen in device pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include "screen_grab.h"

namespace {

TEST(ScreenGrabTest, CropRefusedWhenTheDrawingFails) {
  HDC screen = GetDC(nullptr);
  nbase::win::ScopedBitmap grab(CreateCompatibleBitmap(screen, 64, 48));
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(grab);
  int drawn = 0;
  EXPECT_TRUE(CropBitmap(grab.get(), 8, 8, 32, 16, nullptr));
  EXPECT_TRUE(CropBitmap(grab.get(), 8, 8, 32, 16, [&drawn](HDC) { return ++drawn > 0; }));
  // Fault: the crop of the clear grab handed on after the annotations failed.
  EXPECT_FALSE(CropBitmap(grab.get(), 8, 8, 32, 16, [&drawn](HDC) { return ++drawn < 0; }));
  EXPECT_EQ(drawn, 2);
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  nbase::win::ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
  nbase::win::ScopedSelectObject select(dc.get(), bitmap);
  return GetPixel(dc.get(), x, y);
}

TEST(ScreenGrabTest, AnnotationsReachTheCropButNeverTheGrab) {
  ScreenGrab grab = GrabScreen(0, 0, 64, 48);
  ASSERT_TRUE(grab.bitmap);
  for (int i = 0; i < grab.width * grab.height; ++i) grab.pixels[i] = 0x00336699;
  const auto annotate = [](HDC dc) {
    RECT r{10, 10, 20, 20};  // grab coordinates
    nbase::win::ScopedGdiObject red(CreateSolidBrush(RGB(255, 0, 0)));
    return FillRect(dc, &r, static_cast<HBRUSH>(red.get())) != 0;
  };
  for (int round = 0; round < 2; ++round) {
    nbase::win::ScopedBitmap crop = CropBitmap(grab.bitmap.get(), 8, 8, 32, 16, annotate);
    ASSERT_TRUE(crop);
    EXPECT_EQ(PixelOf(crop.get(), 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(crop.get(), 0, 0), RGB(0x33, 0x66, 0x99));
    // Fault: the rectangle drawn into the frozen screen, there again after a cancelled save.
    EXPECT_EQ(grab.pixels[10 * grab.width + 10], 0x00336699u) << "round " << round;
  }
}

TEST(ScreenGrabTest, TheDisplaysSpanTheVirtualScreen) {
  // Fault: the displays' device pixels read wrongly (or not at all): a process that is not
  // DPI-aware would grab another area than the screen. This process is aware (as Wine
  // reports every process), so its metrics are device pixels too.
  const RECT displays = DeviceVirtualScreen();
  const RECT metrics{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  EXPECT_TRUE(EqualRect(&displays, &metrics)) << displays.left << ", " << displays.top << ", " << displays.right
                                              << ", " << displays.bottom;
}

}  // namespace
