// Invariant: each arithmetic of the blur (per channel, SSE2, AVX2) gives exactly the bytes of
// the recursions run over whole rows and whole columns, whatever the picture's shape: odd
// widths, row groups and blocks cut short, one block or many, in place or not.
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

#include "filters/recursive_blur.h"
#include "filters/sse_level.h"
#include "reference_blur.h"
#include "test_picture.h"

namespace {

struct AlignedFree {
  void operator()(void* p) const { _aligned_free(p); }
};
using SlotBuffer = std::unique_ptr<void, AlignedFree>;

SlotBuffer Slots(uint64_t count) { return SlotBuffer(_aligned_malloc(count * sizeof(Slot), 64)); }
Slot* AsSlots(const SlotBuffer& buffer) { return static_cast<Slot*>(buffer.get()); }

void Blur(const BlurKernels& kernels, const TestPicture& source, TestPicture& destination, float sigma) {
  const BlurWorkspace workspace = BlurWorkspace::For(kernels, source.width, source.height);
  SlotBuffer line = Slots(workspace.line_slots), rows = Slots(workspace.rows_slots);
  const BlurPicture picture{source.width, source.height, source.stride, source.bytes.data(), destination.bytes.data()};
  RunRecursiveBlur(kernels, ComputeGaussianCoefficients(sigma), picture, workspace, AsSlots(line), AsSlots(rows));
}

class RecursiveBlurTest : public testing::TestWithParam<BlurArithmetic> {
 protected:
  void SetUp() override {
    if (GetParam() == BlurArithmetic::kAvx2 && !HasUsableAvx2()) GTEST_SKIP() << "this processor has no AVX2";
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
    const TestPicture want = ReferenceBlur(picture, c.sigma);

    TestPicture in_place = picture;
    Blur(Kernels(), in_place, in_place, c.sigma);
    EXPECT_EQ(in_place.bytes, want.bytes) << "in place";

    TestPicture separate = picture;
    Blur(Kernels(), picture, separate, c.sigma);
    EXPECT_EQ(separate.bytes, want.bytes) << "into another buffer";
  }
}

TEST_P(RecursiveBlurTest, KeepsItsWorkMemoryFarBelowAFloatCopy) {
  // A 3840 x 2160 screen: a float copy would take 127 MB.
  const BlurWorkspace w = BlurWorkspace::For(Kernels(), 3840, 2160);
  EXPECT_LT((w.line_slots + w.rows_slots) * sizeof(Slot), 16u << 20);
  EXPECT_EQ(w.blocks, (2160 + w.block_rows - 1) / w.block_rows);
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, RecursiveBlurTest,
                         testing::Values(BlurArithmetic::kPerChannel, BlurArithmetic::kSse2, BlurArithmetic::kAvx2),
                         [](const testing::TestParamInfo<BlurArithmetic>& info) {
                           switch (info.param) {
                             case BlurArithmetic::kPerChannel: return "PerChannel";
                             case BlurArithmetic::kSse2: return "Sse2";
                             case BlurArithmetic::kAvx2: return "Avx2";
                           }
                           return "Unknown";
                         });

}  // namespace
