// Invariant: a crop is made only when what had to be drawn onto the grab first was drawn:
// a send or save never gets a picture whose annotations could not be drawn as the user saw
// them.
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

}  // namespace
