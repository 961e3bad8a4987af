// Invariant: each arithmetic of the blur (per channel, SSE2, AVX2) gives exactly the bytes of
// the recursions run over whole rows and whole columns, whatever the picture's shape and
// however it is cut: odd widths, row groups, strips and blocks cut short, one strip or
// block or many, in place or not.
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

#include "filters/recursive_blur.h"
#include "blur_arithmetics.h"
#include "reference_blur.h"
#include "test_picture.h"

namespace {

struct AlignedFree {
  void operator()(void* p) const { _aligned_free(p); }
};
using FloatBuffer = std::unique_ptr<void, AlignedFree>;

FloatBuffer Floats(uint64_t count) { return FloatBuffer(_aligned_malloc(count * sizeof(float), 64)); }
float* AsFloats(const FloatBuffer& buffer) { return static_cast<float*>(buffer.get()); }

void Blur(const BlurKernels& kernels, const BlurLayout& layout, const TestPicture& source, TestPicture& destination,
          float sigma) {
  FloatBuffer line = Floats(layout.line_floats), memory = Floats(layout.memory_floats);
  const BlurPicture picture{source.width, source.height, source.stride, source.bytes.data(), destination.bytes.data()};
  RunRecursiveBlur(kernels, ComputeGaussianCoefficients(sigma), picture, layout, AsFloats(line), AsFloats(memory));
}

void ExpectReferenceBytes(const BlurKernels& kernels, const BlurLayout& layout, const TestPicture& picture,
                          float sigma) {
  const TestPicture want = ReferenceBlur(picture, sigma);

  TestPicture in_place = picture;
  Blur(kernels, layout, in_place, in_place, sigma);
  EXPECT_EQ(in_place.bytes, want.bytes) << "in place";

  TestPicture separate = picture;
  Blur(kernels, layout, picture, separate, sigma);
  EXPECT_EQ(separate.bytes, want.bytes) << "into another buffer";
}

class RecursiveBlurTest : public testing::TestWithParam<BlurArithmetic> {
 protected:
  void SetUp() override {
    if (ProcessorLacks(GetParam())) GTEST_SKIP() << "this processor has no AVX2";
  }
  const BlurKernels& Kernels() const { return KernelsFor(GetParam()); }
};

TEST_P(RecursiveBlurTest, MatchesWholeRowsAndColumns) {
  // Faults: a block boundary off by one (a checkpoint of the wrong rows), the anti-causal
  // state lost between blocks or between the strips of a wide picture, the last short
  // block, row group or strip mishandled, the odd last pixel of a row dropped or its
  // neighbour overwritten, a lane reading another row.
  struct Case {
    int width, height, padding;
    float sigma;
  } cases[] = {
      {4, 4, 0, 1.0f},   {2, 9, 4, 3.0f},    {9, 2, 0, 3.0f},   {7, 17, 8, 1.5f},
      {33, 47, 4, 5.0f}, {61, 150, 0, 10.0f}, {16, 64, 0, 2.0f}, {100, 3, 12, 7.0f},
      {300, 40, 0, 4.0f}, {517, 11, 4, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " sigma " << c.sigma);
    TestPicture picture(c.width, c.height, c.padding);
    picture.FillRandom(c.width * 7 + c.height);
    ExpectReferenceBytes(Kernels(), BlurLayout::For(Kernels(), c.width, c.height), picture, c.sigma);
  }
}

TEST_P(RecursiveBlurTest, MatchesWholeRowsAndColumnsWhereverStripsAndBlocksEnd) {
  // Faults: a strip's row recursion started from the wrong edge state or column, the
  // anti-causal state handed to the wrong strip or row group, a last strip narrower than a
  // register's lanes (or one column wide) read or written past the picture, a row group
  // beyond the last row written into the picture, a block of one row.
  struct Case {
    int width, height, strip_width, block_rows;
  } cases[] = {
      {37, 29, 8, 16},   {33, 17, 16, 16}, {64, 40, 64, 16}, {70, 33, 32, 16}, {9, 32, 8, 32},
      {100, 50, 24, 16}, {129, 3, 64, 16}, {5, 20, 8, 16},   {2, 9, 8, 16},    {250, 45, 48, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " strips of " << c.strip_width << ", blocks of "
                                    << c.block_rows);
    TestPicture picture(c.width, c.height, 4);
    picture.FillRandom(c.width * 5 + c.height);
    ExpectReferenceBytes(Kernels(), BlurLayout::With(Kernels(), c.width, c.height, c.strip_width, c.block_rows),
                         picture, 3.0f);
  }
}

TEST_P(RecursiveBlurTest, KeepsItsWorkMemoryFarBelowAFloatCopy) {
  // A 3840 x 2160 screen: a float copy would take 127 MB, and every megabyte of fresh work
  // memory costs its first touch on every call.
  const BlurLayout layout = BlurLayout::For(Kernels(), 3840, 2160);
  EXPECT_LT((layout.line_floats + layout.memory_floats) * sizeof(float), 3u << 20);
  EXPECT_GT(layout.strips, 1);
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, RecursiveBlurTest,
                         AllBlurArithmetics(), BlurArithmeticName);

}  // namespace
