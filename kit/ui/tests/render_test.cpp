// The painter's fills: an opaque fill replaces what lies under it; a translucent one blends
// over it exactly as source-over of premultiplied pixels does, channel by channel, for every
// channel value. An opaque image (a screen grab held elsewhere) draws as its pixels with full
// alpha, whatever their top byte, and GDI+ reads it so through its bitmap; it keeps its
// pixels' owner alive. Images given in memory under a name are found under it until
// forgotten.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// A colour's channels scaled by its alpha, as the painter takes a fill's colour.
uint32_t Premultiplied(Colour c) {
  const uint32_t a = c >> 24;
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) out |= (((c >> shift) & 0xFF) * a / 255) << shift;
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

TEST(Painter, TranslucentFillsBlendEveryChannelValueAsSourceOver) {
  ASSERT_TRUE(GlobalManager::StartGdiplus());
  RenderTarget target;
  ASSERT_TRUE(target.Resize(259, 256));
  // Every value of every channel under the fill, rows of 257 pixels from an odd column.
  auto under = [](int x, int y) {
    return static_cast<uint32_t>(y) << 24 | static_cast<uint32_t>(x & 0xFF) << 16 |
           static_cast<uint32_t>((x * 7 + y) & 0xFF) << 8 | static_cast<uint32_t>((x + 3 * y) & 0xFF);
  };
  const Rect fill{1, 0, 258, 256};
  for (Colour colour : {0x80000000u, 0x01FFFFFFu, 0xFE102030u, 0x40FF8000u}) {
    const uint32_t premultiplied = Premultiplied(colour);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 259; ++x) target.bits()[y * 259 + x] = under(x, y);
    {
      Painter painter(target, Rect{0, 0, 259, 256});
      painter.FillRect(fill, colour);
    }
    // Faults: a vectorised blend that rounds some value differently from the plain one, a
    // row's last pixels (past a multiple of four) blended another way or left alone, a
    // pixel beside the fill touched.
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 259; ++x) {
        const uint32_t expected = fill.Contains(POINT{x, y}) ? Over(under(x, y), premultiplied) : under(x, y);
        if (target.bits()[y * 259 + x] != expected && ++wrong <= 3) {
          ADD_FAILURE() << std::hex << colour << " at " << std::dec << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << std::hex << colour;
  }
}

TEST(Painter, AnOpaqueImageDrawsAsItsPixelsWithFullAlpha) {
  ASSERT_TRUE(GlobalManager::StartGdiplus());
  // A grab's words: their top byte is no alpha (0 from GDI, or anything).
  auto words = std::make_shared<std::vector<uint32_t>>(
      std::vector<uint32_t>{0x00123456, 0x00FFFFFF, 0x12000000, 0x7F808182, 0xFF010203, 0x00A0B0C0});
  std::weak_ptr<std::vector<uint32_t>> watch = words;
  auto opaque = Image::FromOpaquePixels(3, 2, words->data(), words);
  ASSERT_TRUE(opaque);
  std::vector<uint32_t> with_alpha = *words;
  for (uint32_t& p : with_alpha) p |= 0xFF000000;
  auto reference = Image::FromPixels(3, 2, with_alpha);
  words.reset();
  EXPECT_FALSE(watch.expired());  // the image keeps its pixels' owner

  struct Case {
    const char* what;
    Rect dest;
    int fade;
  };
  const Case cases[] = {{"as large", {1, 1, 4, 3}, 255}, {"faded", {1, 1, 4, 3}, 100}, {"stretched", {0, 0, 9, 5}, 255}};
  for (const Case& c : cases) {
    RenderTarget drawn, expected;
    ASSERT_TRUE(drawn.Resize(9, 5) && expected.Resize(9, 5));
    for (RenderTarget* t : {&drawn, &expected})
      for (int i = 0; i < 45; ++i) t->bits()[i] = 0x80402010u + static_cast<uint32_t>(i);
    {
      Painter painter(drawn, Rect{0, 0, 9, 5});
      painter.DrawImage(*opaque, c.dest, {}, {}, c.fade);
    }
    {
      Painter painter(expected, Rect{0, 0, 9, 5});
      painter.DrawImage(*reference, c.dest, {}, {}, c.fade);
    }
    // Faults: the top byte read as alpha (a grab shown transparent or half through), a fast
    // copy that differs from the blend it stands for.
    for (int i = 0; i < 45; ++i) EXPECT_EQ(drawn.bits()[i], expected.bits()[i]) << c.what << " " << i;
  }
  // Fault: the pixels wrapped for GDI+ as premultiplied alpha: what GDI+ reads through the
  // image's bitmap is then transparent (or their top byte as alpha).
  for (int i = 0; i < 6; ++i) {
    Gdiplus::Color read;
    ASSERT_EQ(opaque->bitmap()->GetPixel(i % 3, i / 3, &read), Gdiplus::Ok);
    EXPECT_EQ(read.GetValue(), with_alpha[i]) << i;
  }
  opaque.reset();
  EXPECT_TRUE(watch.expired());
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
