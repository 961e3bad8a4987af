// Invariant: the blur is the recursive filter run along every memory row and then down every
// column, truncated to bytes, with alpha kept; both implementations give the same bytes; it
// refuses what it cannot handle and changes nothing then; work memory kept between calls is
// reused while big enough and gives the bytes fresh memory gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/gaussian_blur.h"
#include "filters/gaussian_coefficients.h"
#include "filters/recursive_blur.h"
#include "filters/sse_level.h"
#include "filters/work_memory.h"
#include "reference_blur.h"
#include "test_picture.h"

namespace {

bool Blur(bool packed, TestPicture& picture, float sigma) {
  return GaussianBlur(packed, picture.width, picture.height, picture.stride, sigma, picture.bytes.data(),
                      picture.bytes.data());
}

TEST(GaussianBlurTest, IsTheRecursionAlongRowsThenColumns) {
  // Faults: a lane filtering another row or column than its own, the last partial group of
  // rows or columns skipped, the edges started wrongly, the directions or passes swapped,
  // rounding instead of truncation, alpha or the row padding written.
  struct Case {
    int width, height, padding;
    float sigma;
  } cases[] = {{4, 4, 0, 1.0f}, {13, 9, 8, 2.5f}, {37, 6, 0, 10.0f}, {5, 23, 4, 1.0f}, {2, 8, 12, 5.0f}};
  for (const auto& c : cases) {
    for (bool packed : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " sigma " << c.sigma << " packed " << packed);
      TestPicture picture(c.width, c.height, c.padding);
      picture.FillRandom(c.width * 31 + c.height);
      const TestPicture want = ReferenceBlur(picture, c.sigma);
      ASSERT_TRUE(Blur(packed, picture, c.sigma));
      EXPECT_EQ(picture.bytes, want.bytes);
    }
  }
}

TEST(GaussianBlurTest, PackedAndPerChannelPathsGiveTheSameBytes) {
  TestPicture packed(203, 101, 12);
  packed.FillRandom(7);
  TestPicture per_channel = packed;
  for (float sigma : {1.0f, 5.0f, 10.0f}) {
    ASSERT_TRUE(Blur(true, packed, sigma));
    ASSERT_TRUE(Blur(false, per_channel, sigma));
    ASSERT_EQ(packed.bytes, per_channel.bytes) << "sigma " << sigma;
  }
}

TEST(GaussianBlurTest, ConstantPicturesStayWithinOneStep) {
  // Fault: weights that do not sum to 1 (a picture growing darker or lighter), an edge start
  // that leaves a band at the borders, an overflow of 255 into 0.
  for (float sigma : {1.0f, 5.0f, 10.0f}) {
    for (int value : {0, 1, 100, 200, 254, 255}) {
      TestPicture picture(64, 48);
      picture.Fill(value, value, value, 77);
      ASSERT_TRUE(Blur(true, picture, sigma));
      int lowest = 255;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const uint8_t* p = picture.At(x, y);
          for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(p[c] == value || p[c] == value - 1)
                << "sigma " << sigma << " value " << value << " got " << int(p[c]) << " at " << x << "," << y;
            lowest = std::min<int>(lowest, p[c]);
          }
        }
      }
      if (value == 200 && sigma == 5.0f) {
        EXPECT_EQ(lowest, 199) << "single-precision rounding falls just below 200";
      }
    }
  }
}

TEST(GaussianBlurTest, KeepsTheDestinationsAlpha) {
  // Fault: the blurred alpha (or the source's) written into the destination.
  TestPicture source(40, 30);
  source.FillRandom(3);
  TestPicture destination = source;
  for (int y = 0; y < destination.height; ++y)
    for (int x = 0; x < destination.width; ++x) destination.At(x, y)[3] = static_cast<uint8_t>(x * 7 + y);
  const TestPicture before = destination;
  const TestPicture in_place_want = ReferenceBlur(source, 3.0f);
  for (bool packed : {true, false}) {
    TestPicture out = before;
    ASSERT_TRUE(GaussianBlur(packed, source.width, source.height, source.stride, 3.0f, source.bytes.data(),
                             out.bytes.data()));
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        ASSERT_EQ(out.At(x, y)[3], before.At(x, y)[3]) << x << "," << y;
        for (int c = 0; c < 3; ++c) ASSERT_EQ(out.At(x, y)[c], in_place_want.At(x, y)[c]) << x << "," << y;
      }
    }
  }
}

TEST(GaussianBlurTest, LeavesTooSmallPicturesAlone) {
  // 16 pixels and at least two in each direction are needed; smaller ones succeed unchanged.
  struct Case {
    int width, height;
    bool blurred;
  } cases[] = {{4, 4, true}, {3, 5, false}, {1, 100, false}, {100, 1, false}, {2, 8, true}};
  for (const auto& c : cases) {
    TestPicture picture(c.width, c.height);
    picture.FillRandom(11);
    const TestPicture before = picture;
    EXPECT_TRUE(Blur(true, picture, 5.0f)) << c.width << "x" << c.height;
    EXPECT_EQ(picture.bytes != before.bytes, c.blurred) << c.width << "x" << c.height;
  }
}

TEST(GaussianBlurTest, RefusesWhatItCannotHandle) {
  // Faults: a null picture dereferenced, a negative size taken for a huge one, rows read past
  // a stride shorter than a row.
  TestPicture picture(20, 20);
  picture.FillRandom(5);
  const TestPicture before = picture;
  uint8_t* p = picture.bytes.data();
  struct Case {
    const char* what;
    int width, height, stride;
    const uint8_t* source;
    uint8_t* destination;
  } cases[] = {
      {"no source", 20, 20, 80, nullptr, p},
      {"no destination", 20, 20, 80, p, nullptr},
      {"width 0", 0, 20, 80, p, p},
      {"negative height", 20, -4, 80, p, p},
      {"stride shorter than a row", 20, 20, 79, p, p},
      {"negative stride", 20, 20, -80, p, p},
      {"stride that overflows", 0x40000000, 20, 80, p, p},
  };
  for (const auto& c : cases) {
    for (bool packed : {true, false}) {
      EXPECT_FALSE(GaussianBlur(packed, c.width, c.height, c.stride, 5.0f, c.source, c.destination)) << c.what;
      EXPECT_EQ(picture.bytes, before.bytes) << c.what;
    }
  }
}

// Standard output of the process, byte for byte, while it lives.
class StdoutCapture {
 public:
  StdoutCapture() : path_(testing::TempDir() + "capture_filters_stdout.txt") {
    std::fflush(stdout);
    saved_ = _dup(_fileno(stdout));
    const int file = _open(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    _dup2(file, _fileno(stdout));
    _close(file);
  }
  std::string Finish() {
    std::fflush(stdout);
    _dup2(saved_, _fileno(stdout));
    _close(saved_);
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  int saved_ = -1;
};

class GaussianBlurMemoryTest : public testing::Test {
 protected:
  void TearDown() override { SetWorkMemoryLimitForTesting(0); }
};

TEST_F(GaussianBlurMemoryTest, FailedAllocationsLeaveThePictureAndReportOnlyTheSecond) {
  // Faults: a failed allocation written through, the picture half blurred, the message on the
  // wrong buffer, a LF without its CR (or a CR doubled by text mode).
  TestPicture picture(64, 300);
  picture.FillRandom(9);
  const TestPicture before = picture;
  // More than the first buffer (a row's scratch), less than the second (dozens of rows).
  const uint64_t between_the_buffers = 32 << 10;
  for (BlurArithmetic arithmetic : {BlurArithmetic::kPerChannel, BlurArithmetic::kSse2, BlurArithmetic::kAvx2}) {
    const BlurLayout layout = BlurLayout::For(KernelsFor(arithmetic), picture.width, picture.height);
    ASSERT_LT(layout.line_floats * sizeof(float), between_the_buffers);
    ASSERT_GT(layout.memory_floats * sizeof(float), between_the_buffers);
  }

  SetWorkMemoryLimitForTesting(1);
  StdoutCapture first;
  EXPECT_FALSE(Blur(true, picture, 5.0f));
  EXPECT_EQ(first.Finish(), "");
  EXPECT_EQ(picture.bytes, before.bytes);

  SetWorkMemoryLimitForTesting(between_the_buffers);
  StdoutCapture second;
  EXPECT_FALSE(Blur(true, picture, 5.0f));
  EXPECT_EQ(second.Finish(), "memory alloc error\r\n");
  EXPECT_EQ(picture.bytes, before.bytes);

  SetWorkMemoryLimitForTesting(0);
  EXPECT_TRUE(Blur(true, picture, 5.0f));
  EXPECT_NE(picture.bytes, before.bytes);
}

TEST(GaussianBlurWorkMemoryTest, IsFreedAfterEveryCall) {
  // Fault: a work buffer kept or leaked between calls (each rebuild would grow the process).
  TestPicture picture(400, 300);
  picture.FillRandom(2);
  ResetWorkMemoryPeak();
  ASSERT_TRUE(Blur(true, picture, 2.0f));
  const uint64_t peak = WorkMemoryPeak();
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, 400u * 300u * 16u / 2) << "well under a float copy of the picture";
  ResetWorkMemoryPeak();
  EXPECT_EQ(WorkMemoryPeak(), 0u) << "nothing is held after the call";
}

// The blocks a kept work memory must hold for a width x height picture blurred as
// GaussianBlur(packed, ...) blurs it.
BlurLayout LayoutOf(bool packed, int width, int height) {
  const BlurArithmetic arithmetic = !packed           ? BlurArithmetic::kPerChannel
                                    : HasUsableAvx2() ? BlurArithmetic::kAvx2
                                                      : BlurArithmetic::kSse2;
  return BlurLayout::For(KernelsFor(arithmetic), width, height);
}

bool BlurKept(bool packed, TestPicture& picture, float sigma, BlurWorkMemory& kept) {
  return GaussianBlur(packed, picture.width, picture.height, picture.stride, sigma, picture.bytes.data(),
                      picture.bytes.data(), kept);
}

TEST(GaussianBlurWorkMemoryTest, KeptMemoryIsReusedGrownAndReleasedWithItsOwner) {
  // Faults: a block allocated anew on every call (each stroke would pay for touching fresh
  // memory again), a block kept that is smaller than a picture needs, a pass that depends on
  // what the memory held before (fresh blocks hold zeros), a block held after its owner went.
  // A block grows by what the picture's layout needs, not by its size: a narrow picture is
  // one strip with a longer row scratch than a wide one cut into narrow strips.
  struct Step {
    int width, height;
    float sigma;
    bool packed;
  } const steps[] = {
      {400, 300, 2.0f, true},  {400, 300, 10.0f, true}, {120, 90, 5.0f, true}, {800, 600, 3.0f, true},
      {403, 301, 1.0f, true},  {800, 600, 3.0f, false}, {1900, 40, 5.0f, false}, {37, 29, 2.0f, true},
  };
  int reused = 0, grown = 0;
  {
    BlurWorkMemory kept;
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << step.width << "x" << step.height << " sigma " << step.sigma << " packed "
                                      << step.packed);
      TestPicture picture(step.width, step.height, 4);
      picture.FillRandom(step.width + step.height);
      TestPicture fresh = picture;
      ASSERT_TRUE(Blur(step.packed, fresh, step.sigma));

      const BlurLayout layout = LayoutOf(step.packed, step.width, step.height);
      const bool must_grow = kept.line.bytes() < layout.line_floats * sizeof(float) ||
                             kept.rest.bytes() < layout.memory_floats * sizeof(float);
      const uint64_t allocations = WorkMemoryAllocations();
      ASSERT_TRUE(BlurKept(step.packed, picture, step.sigma, kept));
      const bool allocated = WorkMemoryAllocations() != allocations;
      EXPECT_EQ(allocated, must_grow);
      EXPECT_EQ(picture.bytes, fresh.bytes) << "the bytes of fresh memory";
      EXPECT_GE(kept.line.bytes(), layout.line_floats * sizeof(float));
      EXPECT_GE(kept.rest.bytes(), layout.memory_floats * sizeof(float));
      if (allocated) ++grown; else ++reused;
    }
    ResetWorkMemoryPeak();
    EXPECT_EQ(WorkMemoryPeak(), kept.line.bytes() + kept.rest.bytes()) << "held between calls";
  }
  ResetWorkMemoryPeak();
  EXPECT_EQ(WorkMemoryPeak(), 0u) << "released with its owner";
  EXPECT_GE(reused, 4) << "the steps reuse the memory";
  EXPECT_GE(grown, 2) << "the steps grow the memory";
}

TEST_F(GaussianBlurMemoryTest, KeptMemoryThatCannotGrowLeavesThePictureAndReportsTheSecondBuffer) {
  // Faults: the too small block kept and written past, the message lost on the kept path
  // (the row scratch a smaller picture left is big enough, the rest is not), a failed
  // growth leaving the memory unusable once more can be had.
  BlurWorkMemory kept;
  TestPicture small(64, 40);
  small.FillRandom(4);
  ASSERT_TRUE(BlurKept(true, small, 3.0f, kept));

  TestPicture picture(64, 300);
  picture.FillRandom(6);
  const TestPicture before = picture;
  const BlurLayout layout = LayoutOf(true, picture.width, picture.height);
  ASSERT_GE(kept.line.bytes(), layout.line_floats * sizeof(float));
  ASSERT_LT(kept.rest.bytes(), layout.memory_floats * sizeof(float));

  SetWorkMemoryLimitForTesting(kept.rest.bytes());
  StdoutCapture output;
  EXPECT_FALSE(BlurKept(true, picture, 3.0f, kept));
  EXPECT_EQ(output.Finish(), "memory alloc error\r\n");
  EXPECT_EQ(picture.bytes, before.bytes);

  SetWorkMemoryLimitForTesting(0);
  TestPicture fresh = picture;
  ASSERT_TRUE(Blur(true, fresh, 3.0f));
  ASSERT_TRUE(BlurKept(true, picture, 3.0f, kept));
  EXPECT_EQ(picture.bytes, fresh.bytes);
}

}  // namespace
