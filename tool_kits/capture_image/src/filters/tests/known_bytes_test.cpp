// Invariant: the filters give, on fixed pictures, the bytes recorded here (as digests) at
// every level, through every arithmetic, in place or into another buffer. A change in the
// order of the blur's float operations, in the mosaic's sampling or in the random variant's
// generator shows as a changed digest. The blur runs on coefficients pinned bit for bit, so
// its digests hold on every target whatever the runtime's exp gives in its last place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filters/gaussian_coefficients.h"
#include "filters/mosaic.h"
#include "filters/recursive_blur.h"
#include "blur_arithmetics.h"
#include "test_picture.h"

namespace {

// FNV-1a.
uint64_t Digest(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// A digest of 0 is one not recorded yet: the test prints the value to record.
void ExpectDigest(uint64_t recorded, uint64_t got, const std::string& what) {
  if (recorded == 0) ADD_FAILURE() << what << ": record 0x" << std::hex << got << "ull";
  else EXPECT_EQ(recorded, got) << what << std::hex << ": got 0x" << got;
}

constexpr int kLevels = 10;

// ComputeGaussianCoefficients(level) as it was recorded: a0, a1, a2, a3, b1, b2, left edge,
// right edge.
constexpr uint32_t kCoefficientBits[kLevels][8] = {
    {0x3ed6ad05, 0x3d5b0b67, 0x3e5494a3, 0xbc680aee, 0xbebc32f2, 0x3d0a5add, 0x3f35ab42, 0x3e94a97f},
    {0x3e58adbf, 0xbc636b32, 0x3e2b91a1, 0xbd1f4ab7, 0xbf5b7f3d, 0x3e3c32f2, 0x3f1b15b8, 0x3ec9d491},
    {0x3e10883a, 0xbd0f18a2, 0x3e00932b, 0xbd3ae1ff, 0xbf918cd2, 0x3ea581a6, 0x3f121108, 0x3edbddf2},
    {0x3dd8d19c, 0xbd23af8d, 0x3dca1576, 0xbd39e714, 0xbfa79e13, 0x3edb7f3d, 0x3f0d8d19, 0x3ee4e5ca},
    {0x3dad75a7, 0xbd237761, 0x3da57dd1, 0xbd302df0, 0xbfb66eda, 0x3f0201ce, 0x3f0ad75b, 0x3eea5149},
    {0x3d908d10, 0xbd1c720b, 0x3d8bc486, 0xbd245ed4, 0xbfc107d6, 0x3f118cd2, 0x3f0908c7, 0x3eedee4a},
    {0x3d77cd7d, 0xbd137643, 0x3d719e1f, 0xbd18b9ad, 0xbfc8f9a6, 0x3f1dc707, 0x3f07be69, 0x3ef08322},
    {0x3d58d3e8, 0xbd0a4caa, 0x3d5499fc, 0xbd0df81f, 0xbfcf25c1, 0x3f279e13, 0x3f06c6a8, 0x3ef272d6},
    {0x3d40bc6f, 0xbd019dc0, 0x3d3db8c0, 0xbd04466a, 0xbfd41432, 0x3f2fb175, 0x3f0605d8, 0x3ef3f421},
    {0x3d2d7667, 0xbcf34122, 0x3d2b3cdb, 0xbcf73a94, 0xbfd81bc2, 0x3f366eda, 0x3f056bbc, 0x3ef528ac},
};

GaussianCoefficients LevelCoefficients(int level) {
  float f[8];
  std::memcpy(f, kCoefficientBits[level - 1], sizeof(f));
  GaussianCoefficients k;
  k.a0 = f[0];
  k.a1 = f[1];
  k.a2 = f[2];
  k.a3 = f[3];
  k.b1 = f[4];
  k.b2 = f[5];
  k.left_edge = f[6];
  k.right_edge = f[7];
  return k;
}

TEST(KnownBytesTest, CoefficientsAreTheRecordedOnes) {
  // Faults: a change in the coefficients' formulas or in the precision they are worked out
  // in. (The digests below do not depend on it: they use the recorded coefficients.)
  for (int level = 1; level <= kLevels; ++level) {
    const GaussianCoefficients k = ComputeGaussianCoefficients(static_cast<float>(level));
    const float values[8] = {k.a0, k.a1, k.a2, k.a3, k.b1, k.b2, k.left_edge, k.right_edge};
    uint32_t bits[8];
    std::memcpy(bits, values, sizeof(bits));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(bits[i], kCoefficientBits[level - 1][i]) << "level " << level << " coefficient " << i;
    }
  }
}

struct BlurCase {
  int width, height, padding;
  uint64_t digests[kLevels];  // of the blurred picture at levels 1 .. 10, 0 for a level not run
};

// Shapes that cut every grouping of the passes short somewhere: odd widths, a single row
// group or block, many blocks, a screen.
const BlurCase kBlurCases[] = {
    {4, 4, 0,
     {0x79324f0ea3700d8bull, 0x8935b31724e3fa66ull, 0x88bc8009db46936cull, 0x10a05bc12f99bcedull,
      0x54a384c8faa8c97cull, 0xcb9cd75ffc4d73e9ull, 0x430ff553b89364a4ull, 0xb824cf2c276c3260ull,
      0x36bfdc709603f8d7ull, 0x769489409a9e88ddull}},
    {2, 8, 12,
     {0xfbbe7f6c056dd9f6ull, 0xe87d122382861785ull, 0x9108eeb346ed1fc1ull, 0xb595b578d850e114ull,
      0x4a901cd8c6f92ab6ull, 0x282bd44b22025c19ull, 0xaebf04c7a8d71669ull, 0xfdab86237c0cb172ull,
      0xc2001ee851fcdb79ull, 0xcf8d049927e19063ull}},
    {9, 2, 0,
     {0x1f216d19145f150ull, 0xb492c37e30380062ull, 0x333c85e67d564de7ull, 0x1ebeb95d6fd10f1full,
      0x1148c0cf1ce54277ull, 0x9bccd91e7758c30ull, 0xe31bd13bd10c4824ull, 0xe983823f26b39674ull,
      0x13d6839b46b2794bull, 0x7087f5e801f15588ull}},
    {517, 263, 4,
     {0xb04797477a8cdd21ull, 0x6f889f3aae5779afull, 0x15e90f42ec037fd2ull, 0x2fa6d054888bfa3dull,
      0x61409cbd592e32ebull, 0x1cc9b27d2c148fe7ull, 0xcabd9c9d4b8959fcull, 0x8da6ccb122c11488ull,
      0x214b253cb56616eeull, 0xf453d49ffcd35686ull}},
    {1031, 97, 12,
     {0x3ba71e36e19570d5ull, 0xef1556a1e7e55fa0ull, 0x102d73461baf8644ull, 0x9ff9b6ea7cf1a245ull,
      0x3de4a1bce8a74986ull, 0xc770af01a4c6b92full, 0xfa482cf5888c7ddfull, 0xc58a8e2a1e1eea43ull,
      0xc23671eb8ccedbceull, 0x950b49567b7d7296ull}},
    {67, 1013, 0,
     {0xc221176b3df1513aull, 0xcc2bfc29357dafb2ull, 0xefe2a40ab06287e3ull, 0xb9875c26a2051c58ull,
      0xd8edad596f9734d8ull, 0x1f3368cc2d88d472ull, 0x44a1d6359614e4daull, 0x8f2bb16c475b1282ull,
      0x272e25e5b4ecfbc8ull, 0x9396edf1e83ab0b1ull}},
    {3840, 2160, 0,
     {0x23f177765f14268eull, 0, 0xbea79fc1a12f1adcull, 0,
      0, 0, 0, 0,
      0, 0xc37dbba7850feedaull}},
};

class KnownBlurBytesTest : public testing::TestWithParam<BlurArithmetic> {};

TEST_P(KnownBlurBytesTest, AtEveryLevel) {
  if (ProcessorLacks(GetParam())) GTEST_SKIP() << "this processor has no AVX2";
  for (const BlurCase& c : kBlurCases) {
    TestPicture source(c.width, c.height, c.padding);
    source.FillRandom(c.width * 131 + c.height);
    const bool screen = c.width * c.height > 1000000;
    for (int level = 1; level <= kLevels; ++level) {
      if (screen && level != 1 && level != 3 && level != 10) continue;  // a screen costs
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " level " << level);
      TestPicture in_place = source;
      const BlurPicture picture{c.width, c.height, in_place.stride, in_place.bytes.data(), in_place.bytes.data()};
      ASSERT_TRUE(BlurPictureWith(GetParam(), LevelCoefficients(level), picture));
      ExpectDigest(c.digests[level - 1], Digest(in_place.bytes),
                   std::to_string(c.width) + "x" + std::to_string(c.height) + " level " + std::to_string(level));

      if (screen) continue;
      // Into another buffer: the same colours, the destination's alpha and padding kept.
      TestPicture separate(c.width, c.height, c.padding);
      separate.FillRandom(level);
      TestPicture want = separate;
      for (size_t i = 0; i < want.bytes.size(); ++i) {
        const size_t in_row = i % static_cast<size_t>(want.stride);
        if (in_row < static_cast<size_t>(c.width) * 4 && in_row % 4 != 3) want.bytes[i] = in_place.bytes[i];
      }
      const BlurPicture into{c.width, c.height, source.stride, source.bytes.data(), separate.bytes.data()};
      ASSERT_TRUE(BlurPictureWith(GetParam(), LevelCoefficients(level), into));
      EXPECT_EQ(separate.bytes, want.bytes) << "into another buffer";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, KnownBlurBytesTest,
                         AllBlurArithmetics(), BlurArithmeticName);

struct MosaicCase {
  int width, height;
  int left, top, right, bottom;
  uint64_t plain[12], random[12];  // levels 1 .. 12: blocks of 3 x level
};

const MosaicCase kMosaicCases[] = {
    {1283, 721, 0, 0, 1282, 720,
     {0xe2bb2a06fe67b63cull, 0x39bedc96f8e94f0eull, 0xa99db7fa1cf39b8bull, 0xdfe2ad5c72783c2ull,
      0xd68c07cd9b5b1937ull, 0xd2be85b751165ba3ull, 0x47589d23e2c61aeeull, 0xa731dd5271ceb05aull,
      0x4b68e27f826e7164ull, 0x6e9dc9325cf913d7ull, 0x673c10ebb81d6c1aull, 0xa52d7ef38e3fe52full},
     {0x7450df8556f06b35ull, 0x8b146aace87a63e7ull, 0xcdf620dd818db429ull, 0x4b90d9ce7b0ab7d5ull,
      0x5c8ed4770d7d2f4aull, 0xbcab44a262b44db7ull, 0xe7e845cf6f10df73ull, 0xccf52a65e1e3a865ull,
      0x94dc466b6f1b1aeaull, 0x9531922604c047b8ull, 0xa67a419a07773818ull, 0x3a6003afde51b91cull}},
    {1283, 721, 7, 5, 1100, 650,
     {0xf5c9143e9fdd3135ull, 0x87fa35a080c77312ull, 0x8e48f43e07a64962ull, 0x7ef5373a244e0f7dull,
      0x3f2eb4f6f312932aull, 0x850cae0b9ba262c6ull, 0xfd94739e2833d3ccull, 0x95804bc1177f327bull,
      0x911c9e2494c4f902ull, 0x712c02982a8d44fcull, 0x33f26c85a388a2d9ull, 0x9ab34800f6c1a2eeull},
     {0x5874ad609be60f22ull, 0xf0706fd4bae55905ull, 0x7b3c365190734634ull, 0xf4b234f170839082ull,
      0xe524526c69f60d7dull, 0x907cce3cc3d47ba8ull, 0x5b2e484ae05d02fdull, 0x5e1b38160863c2c6ull,
      0x4ecccfc80c4828e4ull, 0xc1a922932ac658f0ull, 0xdbc8be968e5dfda8ull, 0x18fd236d74d588cdull}},
};

TEST(KnownMosaicBytesTest, AtEveryLevelInBothVariants) {
  for (const MosaicCase& c : kMosaicCases) {
    TestPicture source(c.width, c.height);
    source.FillRandom(c.width + c.left);
    for (int level = 1; level <= 12; ++level) {
      for (bool random : {false, true}) {
        TestPicture picture = source;
        ASSERT_TRUE(ApplyMosaic(c.width, c.height, c.left, c.top, c.right, c.bottom, picture.bytes.data(), 3 * level,
                                3 * level, random));
        ExpectDigest((random ? c.random : c.plain)[level - 1], Digest(picture.bytes),
                     std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.left) + "," +
                         std::to_string(c.top) + (random ? " random" : " plain") + " level " + std::to_string(level));
      }
    }
  }
}

}  // namespace
