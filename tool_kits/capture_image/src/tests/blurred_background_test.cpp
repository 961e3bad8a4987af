// Invariants of the surface's copies of the picture: a copy lines up pixel for pixel with the
// device context from its origin to the clip's right and bottom; a mosaic copy changes only
// the clip, in blocks of 3 x level (random from level 10), a blurred one all of it with sigma
// = level, both grown by the capture scale of the picture; no copy is made where no DIB can
// be. Strokes of one
// (level, kind) pair share a copy; another pair, or a plain unit in between, makes the next
// stroke rebuild it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blurred_background.h"
#include "draw_units/draw_units.h"
#include "filters/gaussian_blur.h"
#include "filters/mosaic.h"
#include "filters/sse_level.h"
#include "skin_host.h"

namespace {

using capture_test::BackBuffer;
using capture_test::PixelsOf;

uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x * 7 + y * 13) % 256) << 8 | (x * y) % 251; }

using BlurredBackgroundTest = capture_test::SkinTest;

TEST_F(BlurredBackgroundTest, CopiesLineUpWithTheirSource) {
  // Faults: a copy shifted or flipped (rows bottom-up), one pixel short of the inclusive right
  // and bottom, a mosaic spilling outside the clip, a blur leaving the picture as it was.
  BackBuffer source(200, 150);
  source.Fill(Pattern);
  const RECT clip = {40, 30, 119, 89};
  const int w = clip.right + 1, h = clip.bottom + 1;
  struct Case {
    int kind, level;
    bool inside_changes, outside_changes;
  } const cases[] = {
      {kBlurNone, 0, false, false}, {kBlurMosaic, 0, false, false}, {kBlurMosaic, 2, true, false},
      {kBlurGauss, 2, true, true},  {7, 3, false, false},
  };
  for (const Case& c : cases) {
    nbase::win::ScopedBitmap copy = MakeBlurredBackground(source.dc(), clip, c.kind, c.level);
    ASSERT_TRUE(copy) << c.kind << "/" << c.level;
    BITMAP info{};
    GetObjectW(copy.get(), sizeof info, &info);
    EXPECT_EQ(info.bmWidth, w);
    EXPECT_EQ(info.bmHeight, h);
    EXPECT_EQ(info.bmBitsPixel, 32);
    const std::vector<uint32_t> pixels = PixelsOf(copy.get(), w, h);
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool changed = pixels[y * w + x] != source.At(x, y);
        (x >= clip.left && y >= clip.top ? inside : outside) += changed;
      }
    }
    EXPECT_EQ(inside > 0, c.inside_changes) << c.kind << "/" << c.level;
    EXPECT_EQ(outside > 0, c.outside_changes) << c.kind << "/" << c.level;
  }
}

TEST_F(BlurredBackgroundTest, BlocksAndSigmaFollowTheLevelAndTheScale) {
  // Faults: mosaic blocks other than 3 x level, the random variant from another level than
  // 10, a sigma other than the level; at a capture scale, blocks and sigma not grown with it
  // (finer than the screen showed them).
  BackBuffer source(200, 150);
  source.Fill(Pattern);
  const RECT clip = {40, 30, 119, 89};
  const int w = clip.right + 1, h = clip.bottom + 1;
  struct Case {
    int kind, level, scale;
    int block;  // mosaic
    bool random;
    float sigma;  // Gaussian
  } const cases[] = {
      {kBlurMosaic, 1, 100, 3, false, 0},   {kBlurMosaic, 4, 100, 12, false, 0},
      {kBlurMosaic, 9, 100, 27, false, 0},  {kBlurMosaic, 10, 100, 30, true, 0},
      {kBlurMosaic, 5, 150, 22, false, 0},  {kBlurMosaic, 10, 125, 37, true, 0},
      {kBlurGauss, 3, 100, 0, false, 3.0f}, {kBlurGauss, 5, 150, 0, false, 7.5f},
      {kBlurGauss, 4, 125, 0, false, 5.0f},
  };
  for (const Case& c : cases) {
    // The filter run by hand on the same pixels, in the copy's bottom-up rows.
    std::vector<uint32_t> expected(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) expected[(h - 1 - y) * w + x] = source.At(x, y);
    auto* bytes = reinterpret_cast<uint8_t*>(expected.data());
    if (c.kind == kBlurMosaic) {
      ASSERT_TRUE(ApplyMosaic(w, h, clip.left, clip.top, clip.right, clip.bottom, bytes, c.block, c.block, c.random));
    } else {
      ASSERT_TRUE(GaussianBlur(GetSseLevel() >= 2, w, h, w * 4, c.sigma, bytes, bytes));
    }
    nbase::win::ScopedBitmap copy = MakeBlurredBackground(source.dc(), clip, c.kind, c.level, c.scale);
    ASSERT_TRUE(copy);
    const std::vector<uint32_t> pixels = PixelsOf(copy.get(), w, h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differ += pixels[y * w + x] != (expected[(h - 1 - y) * w + x] & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << c.kind << " level " << c.level << " at " << c.scale;
  }
}

TEST_F(BlurredBackgroundTest, NoCopyWhereNoDibCanBe) {
  // Faults: a copy (or a crash) for a clip that ends before the origin, for sizes no DIB
  // holds (70000 x 70000 x 4 bytes do not fit 32 bits; 40000 x 30000 x 4 is 4.8 GB) or
  // without a device context to copy from.
  BackBuffer source(20, 20);
  for (const RECT& clip : {RECT{0, 0, -1, 10}, RECT{0, 0, 10, -1}, RECT{0, 0, 70000, 70000}, RECT{0, 0, 40000, 30000}}) {
    for (int kind : {kBlurNone, kBlurMosaic, kBlurGauss}) {
      EXPECT_FALSE(MakeBlurredBackground(source.dc(), clip, kind, 5)) << clip.right << "x" << clip.bottom << " " << kind;
    }
  }
  EXPECT_FALSE(MakeBlurredBackground(nullptr, RECT{0, 0, 9, 9}, kBlurNone, 0));
}

TEST_F(BlurredBackgroundTest, StrokesOfOnePairShareACopy) {
  // Faults: a copy rebuilt for every stroke (a mosaic over the whole area per stroke), kept
  // for a stroke of another level or kind, or kept after a plain unit drawn in between.
  BackBuffer source(100, 100);
  source.Fill(Pattern);
  const RECT clip = {0, 0, 99, 99};
  auto stroke = [&clip](int kind, int level) {
    auto unit = std::make_unique<DrawUnitBrush>(10, 10, clip);
    unit->set_blur_kind(kind);
    unit->set_blur_level(level);
    return unit;
  };
  const auto mosaic5 = stroke(kBlurMosaic, 5), mosaic5b = stroke(kBlurMosaic, 5), mosaic3 = stroke(kBlurMosaic, 3),
             gauss3 = stroke(kBlurGauss, 3);
  const DrawUnitRectangle plain(10, 10, clip);
  BlurWorkMemory work_memory;
  BlurredCopy copy(work_memory);
  struct Step {
    const DrawUnit* unit;
    bool rebuilt;
    bool has_copy;
  } const steps[] = {
      {mosaic5.get(), true, true}, {mosaic5b.get(), false, true}, {mosaic3.get(), true, true},
      {gauss3.get(), true, true},  {gauss3.get(), false, true},   {&plain, false, true},
      {gauss3.get(), true, true},  {&plain, false, true},         {&plain, false, true},
  };
  HBITMAP last = nullptr;
  int index = 0;
  for (const Step& step : steps) {
    EXPECT_EQ(copy.PrepareFor(*step.unit, source.dc(), clip), step.rebuilt) << "step " << index;
    EXPECT_EQ(copy.get() != nullptr, step.has_copy) << "step " << index;
    if (!step.rebuilt) {
      EXPECT_EQ(copy.get(), last) << "step " << index;
    }
    last = copy.get();
    ++index;
  }
  copy.Drop();
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_TRUE(copy.PrepareFor(*gauss3, source.dc(), clip)) << "without a copy the same pair rebuilds";
}

}  // namespace
