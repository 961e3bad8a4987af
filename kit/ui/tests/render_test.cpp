// The painter's fills: an opaque fill replaces what lies under it; a translucent one blends
// over it exactly as source-over of premultiplied pixels does, channel by channel. Images
// given in memory under a name are found under it until forgotten.
#include <gtest/gtest.h>

#include "ui/core/global_manager.h"
#include "ui/core/image.h"
#include "ui/core/render.h"

namespace ui {
namespace {

// Source-over of a premultiplied pixel, written out plainly.
uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t inv = 255 - (src >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * inv + 127) / 255;
    out |= std::min(v, 255u) << shift;
  }
  return out;
}

TEST(Painter, FillsBlendAsSourceOver) {
  ASSERT_TRUE(GlobalManager::StartGdiplus());
  RenderTarget target;
  ASSERT_TRUE(target.Resize(8, 1));
  const uint32_t under[8] = {0xFFFFFFFF, 0xFF000000, 0xFF123456, 0xFFABCDEF, 0x80402010, 0, 0xFF7F8081, 0xFFFF00FF};
  for (int i = 0; i < 8; ++i) target.bits()[i] = under[i];
  {
    Painter painter(target, Rect{0, 0, 8, 1});
    painter.FillRect(Rect{0, 0, 8, 1}, 0x80000000);  // the capture window's darkening
  }
  // Fault: a table or shortcut that rounds differently from the blend it replaces.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(target.bits()[i], Over(under[i], 0x80000000)) << i;
  {
    Painter painter(target, Rect{0, 0, 8, 1});
    painter.FillRect(Rect{2, 0, 5, 1}, 0xFF336699);
  }
  EXPECT_EQ(target.bits()[2], 0xFF336699u);
  EXPECT_EQ(target.bits()[4], 0xFF336699u);
  EXPECT_EQ(target.bits()[5], Over(under[5], 0x80000000));  // outside the fill: unchanged
}

TEST(ImageCache, AnImageGivenUnderANameIsFoundUntilForgotten) {
  auto image = Image::FromPixels(1, 1, {0xFF010203});
  ASSERT_TRUE(image);
  const std::wstring name = L"C:\\no\\such\\folder\\capture.png";  // no file behind it
  ImageCache::Put(name, image);
  EXPECT_EQ(ImageCache::Find(name, L""), image);
  ImageCache::Forget(name);
  EXPECT_EQ(ImageCache::Find(name, L""), nullptr);
}

}  // namespace
}  // namespace ui
