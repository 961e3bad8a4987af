// Invariant: the mosaic paints grid blocks anchored at the picture's origin, each with the
// truncated average of its sampled pixels (or, in the random variant, a colour made from the
// rectangle's average and the runtime generator seeded by the block's position), alpha 0,
// and nothing outside the clamped rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "filters/mosaic.h"
#include "test_picture.h"

namespace {

using Colour = std::array<int, 3>;

struct Rect {
  int left, top, right, bottom;  // inclusive
};

// One grid block: columns x .. x + width - 1, rows y .. y + height - 1 (from the top).
struct Block {
  int x, y, width, height;
};

// The grid cut independently: boundaries at multiples of the block size, clipped to `r`.
std::vector<Block> GridBlocks(const Rect& r, int block_width, int block_height) {
  std::vector<Block> blocks;
  for (int y = r.top; y <= r.bottom;) {
    const int next_y = std::min((y / block_height + 1) * block_height, r.bottom + 1);
    for (int x = r.left; x <= r.right;) {
      const int next_x = std::min((x / block_width + 1) * block_width, r.right + 1);
      blocks.push_back({x, y, next_x - x, next_y - y});
      x = next_x;
    }
    y = next_y;
  }
  return blocks;
}

// Mean of the pixels at offsets 0, step, ... from the block's bottom-left pixel, going up.
Colour SampledMean(const TestPicture& p, const Block& b, int step) {
  Colour sum{0, 0, 0};
  int count = 0;
  for (int j = 0; j < b.height; j += step) {
    for (int i = 0; i < b.width; i += step) {
      const uint8_t* pixel = p.At(b.x + i, b.y + b.height - 1 - j);
      for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
      ++count;
    }
  }
  for (int& s : sum) s /= count;
  return sum;
}

void ExpectBlockPainted(const TestPicture& p, const Block& b, const Colour& colour) {
  for (int y = b.y; y < b.y + b.height; ++y) {
    for (int x = b.x; x < b.x + b.width; ++x) {
      const uint8_t* pixel = p.At(x, y);
      ASSERT_EQ((Colour{pixel[0], pixel[1], pixel[2]}), colour) << "pixel " << x << "," << y;
      ASSERT_EQ(pixel[3], 0) << "pixel " << x << "," << y;
    }
  }
}

void ExpectOutsideUnchanged(const TestPicture& after, const TestPicture& before, const Rect& r) {
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) continue;
      ASSERT_TRUE(std::equal(after.At(x, y), after.At(x, y) + 4, before.At(x, y))) << "pixel " << x << "," << y;
    }
  }
}

bool Mosaic(TestPicture& p, const Rect& r, int block, bool random) {
  return ApplyMosaic(p.width, p.height, r.left, r.top, r.right, r.bottom, p.bytes.data(), block, block, random);
}

TEST(BlockAverageTest, TruncatesAndSamplesWithTheStep) {
  // Faults: rounding instead of truncation, the step ignored or applied to one axis only,
  // rows walked down instead of up.
  TestPicture p(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) p.Set(x, y, static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(x), 200);
  uint8_t out[3];
  // Step 1 over the bottom 2 rows (y 1 and 2): blue 10x+y averages 15 + 1.5 = 16.5.
  ASSERT_TRUE(BlockAverage(out, 4, 4, 2, p.At(0, 2), 1));
  EXPECT_EQ((Colour{out[0], out[1], out[2]}), (Colour{16, 1, 200}));
  // Step 2 over all 3 rows: columns 0 and 2 of rows y 2 and 0: blue (2 + 22 + 0 + 20) / 4 = 11.
  ASSERT_TRUE(BlockAverage(out, 4, 4, 3, p.At(0, 2), 2));
  EXPECT_EQ((Colour{out[0], out[1], out[2]}), (Colour{11, 1, 200}));
}

TEST(BlockAverageTest, MatchesThePlainSumForEveryWidthAndStep) {
  // Faults: the pixels of a wide row summed several at a time with the wrong pixels or
  // channels kept for a step, or the row's last few pixels (past the last whole group)
  // dropped or counted twice.
  TestPicture p(40, 12);
  p.FillRandom(21);
  for (int step : {1, 2, 3}) {
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 13, 33}) {
      for (int height : {1, 2, 5, 12}) {
        const Block block{3, 12 - height, width, height};
        uint8_t out[3];
        ASSERT_TRUE(BlockAverage(out, p.width, width, height, p.At(block.x, 11), step));
        EXPECT_EQ((Colour{out[0], out[1], out[2]}), SampledMean(p, block, step))
            << "step " << step << ", " << width << " x " << height;
      }
    }
  }
}

TEST(BlockAverageTest, RefusesAnEmptyBlockOrStep) {
  // Fault: a division by a count of 0.
  TestPicture p(4, 4);
  uint8_t out[3] = {1, 2, 3};
  EXPECT_FALSE(BlockAverage(out, 4, 0, 2, p.At(0, 3), 1));
  EXPECT_FALSE(BlockAverage(out, 4, 2, 0, p.At(0, 3), 1));
  EXPECT_FALSE(BlockAverage(out, 4, 2, 2, p.At(0, 3), 0));
  EXPECT_FALSE(BlockAverage(out, 4, 2, 2, nullptr, 1));
  EXPECT_EQ((Colour{out[0], out[1], out[2]}), (Colour{1, 2, 3}));
}

TEST(MosaicTest, EveryBlockHoldsTheAverageOfItsSampledPixels) {
  // Level 1 (block 3) averages every pixel; level 4 (block 12, 12 + 12 > 20) and level 5
  // (block 15) every second one; blocks of 1 keep each pixel's colour. Faults: a grid anchored at the rectangle instead of the
  // picture, partial edge blocks missed or overrun, the wrong sampling step, alpha kept,
  // pixels outside the rectangle touched.
  const Rect rect{7, 5, 44, 33};
  for (int block : {1, 3, 12, 15}) {
    SCOPED_TRACE(block);
    TestPicture picture(50, 40);
    picture.FillRandom(block);
    const TestPicture before = picture;
    ASSERT_TRUE(Mosaic(picture, rect, block, false));
    const int step = block + block > 20 ? 2 : 1;
    for (const Block& b : GridBlocks(rect, block, block)) {
      ExpectBlockPainted(picture, b, SampledMean(before, b, step));
    }
    ExpectOutsideUnchanged(picture, before, rect);
  }
}

TEST(MosaicTest, BlocksStartAtMultiplesOfTheBlockSize) {
  // A rectangle from column 7 with blocks of 6 starts with a partial block of columns 7-11.
  TestPicture picture(30, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 30; ++x) picture.Set(x, y, static_cast<uint8_t>(x * 8), 0, 0);
  ASSERT_TRUE(ApplyMosaic(30, 6, 7, 0, 29, 5, picture.bytes.data(), 6, 6, false));
  auto blue = [&](int x) { return picture.At(x, 2)[0]; };
  EXPECT_EQ(blue(7), (7 + 8 + 9 + 10 + 11) * 8 / 5);
  EXPECT_EQ(blue(11), blue(7));
  EXPECT_EQ(blue(12), (12 + 13 + 14 + 15 + 16 + 17) * 8 / 6);
  EXPECT_EQ(blue(17), blue(12));
  EXPECT_EQ(blue(18), (18 + 19 + 20 + 21 + 22 + 23) * 8 / 6);
  EXPECT_EQ(blue(6), 6 * 8) << "left of the rectangle";
}

// The runtime library's generator, computed here without it.
class RuntimeGenerator {
 public:
  void Seed(uint32_t value) { state_ = value; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

Colour RandomBlockColour(const Colour& average, uint32_t index) {
  RuntimeGenerator generator;
  generator.Seed(index);
  if (generator.Next() % 256 > 127) generator.Seed(static_cast<uint32_t>(generator.Next()));
  Colour colour;
  for (int c = 0; c < 3; ++c) colour[c] = static_cast<int>((3.0 * average[c] + generator.Next() * 85.0 / 32767.0) * 0.25);
  return colour;
}

TEST(MosaicTest, RandomVariantMixesTheAverageWithTheGenerator) {
  // Level 10 (block 30). Faults: a block's own pixels shown, the seed not the block's
  // position, the reseed rule or the mix wrong, a colour that changes between rebuilds.
  const Rect rect{5, 3, 94, 66};
  TestPicture picture(100, 70);
  picture.FillRandom(1);
  const TestPicture before = picture;
  ASSERT_TRUE(Mosaic(picture, rect, 30, true));

  const Block whole{rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1};
  const Colour average = SampledMean(before, whole, 2);
  for (const Block& b : GridBlocks(rect, 30, 30)) {
    const uint32_t index = static_cast<uint32_t>(b.x + (picture.height - b.y - b.height) * picture.width);
    const Colour colour = RandomBlockColour(average, index);
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(colour[c], average[c] * 3 / 4);
      EXPECT_LE(colour[c], (average[c] * 3 + 85) / 4);
    }
    ExpectBlockPainted(picture, b, colour);
  }
  ExpectOutsideUnchanged(picture, before, rect);

  // A rebuild over a picture with the same average paints the same colours, whatever the
  // blocks held: swap two pixel columns inside the rectangle's first block.
  TestPicture shuffled = before;
  for (int y = rect.top; y <= rect.bottom; ++y) std::swap_ranges(shuffled.At(6, y), shuffled.At(6, y) + 4, shuffled.At(8, y));
  ASSERT_TRUE(Mosaic(shuffled, rect, 30, true));
  EXPECT_EQ(shuffled.bytes, picture.bytes);
}

TEST(MosaicTest, RandomVariantReseedsOnlyAboveHalf) {
  // The first draw decides the reseed: above 127 (of 0..255) reseeds, 127 itself does not.
  // Find a picture width and a left edge whose first block is seeded so that its first draw
  // is exactly 127. Fault: the rule taken as 127 or more.
  const int height = 60, block = 30;
  for (int width = 40; width < 400; ++width) {
    for (int left = 0; left < block && left < width; ++left) {
      const uint32_t index = static_cast<uint32_t>(left + (height - block) * width);
      RuntimeGenerator generator;
      generator.Seed(index);
      if (generator.Next() % 256 != 127) continue;

      TestPicture picture(width, height);
      picture.FillRandom(3);
      const Rect rect{left, 0, width - 1, height - 1};
      const Block whole{rect.left, 0, width - left, height};
      const Colour average = SampledMean(picture, whole, 2);
      ASSERT_TRUE(Mosaic(picture, rect, block, true));
      ExpectBlockPainted(picture, Block{left, 0, block - left, block}, RandomBlockColour(average, index));
      return;
    }
  }
  FAIL() << "no seed with a first draw of 127 in the range searched";
}

TEST(MosaicTest, RandomVariantLeavesTheRuntimeGeneratorAfterItsLastDraw) {
  // The thread's runtime generator ends where the last block's draws leave it, so whatever
  // draws from it next sees the sequence it always saw. Fault: the colours drawn from a
  // generator of the filter's own that leaves the runtime's state behind.
  TestPicture picture(100, 70);
  picture.FillRandom(6);
  const Rect rect{5, 3, 94, 66};
  std::srand(4242);
  ASSERT_TRUE(Mosaic(picture, rect, 30, true));
  const Block last = GridBlocks(rect, 30, 30).back();
  RuntimeGenerator generator;
  generator.Seed(static_cast<uint32_t>(last.x + (picture.height - last.y - last.height) * picture.width));
  if (generator.Next() % 256 > 127) generator.Seed(static_cast<uint32_t>(generator.Next()));
  for (int c = 0; c < 3; ++c) generator.Next();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::rand(), generator.Next()) << "draw " << i;
}

TEST(MosaicTest, ClampsTheRectangleToThePicture) {
  TestPicture picture(20, 10);
  picture.FillRandom(4);
  ASSERT_TRUE(ApplyMosaic(20, 10, -5, -5, 1000, 1000, picture.bytes.data(), 3, 3, false));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(picture.At(x, y)[3], 0) << x << "," << y;
}

TEST(MosaicTest, RefusesWhatItCannotHandle) {
  // Faults: a division by a block of 0, a negative size taken for a huge one, a rectangle
  // outside the picture written anyway.
  TestPicture picture(20, 10);
  picture.FillRandom(8);
  const TestPicture before = picture;
  uint8_t* p = picture.bytes.data();
  struct Case {
    const char* what;
    int width, height, left, top, right, bottom;
    uint8_t* pixels;
    int block;
  } cases[] = {
      {"no pixels", 20, 10, 0, 0, 19, 9, nullptr, 3},
      {"width 0", 0, 10, 0, 0, 19, 9, p, 3},
      {"negative height", 20, -10, 0, 0, 19, 9, p, 3},
      {"block 0", 20, 10, 0, 0, 19, 9, p, 0},
      {"negative block", 20, 10, 0, 0, 19, 9, p, -3},
      {"inverted rectangle", 20, 10, 12, 0, 4, 9, p, 3},
      {"rectangle right of the picture", 20, 10, 25, 0, 30, 9, p, 3},
      {"rectangle above the picture", 20, 10, 0, -9, 19, -1, p, 3},
  };
  for (const auto& c : cases) {
    for (bool random : {false, true}) {
      EXPECT_FALSE(ApplyMosaic(c.width, c.height, c.left, c.top, c.right, c.bottom, c.pixels, c.block, c.block, random))
          << c.what;
      EXPECT_EQ(picture.bytes, before.bytes) << c.what;
    }
  }
}

}  // namespace
