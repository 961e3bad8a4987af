// Invariant: the SSE level counts the consecutive features from SSE upward, so the packed blur
// is chosen exactly when SSE2 is there.
#include <gtest/gtest.h>

#include "filters/sse_level.h"

namespace {

constexpr uint32_t kSse = 1u << 25, kSse2 = 1u << 26;                                        // edx
constexpr uint32_t kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19, kSse42 = 1u << 20;  // ecx

TEST(SseLevelTest, CountsFeaturesUpToTheFirstMissingOne) {
  // Faults: bits read from the wrong register, a level counted past a missing feature.
  struct Case {
    uint32_t ecx, edx;
    int level;
  } cases[] = {
      {0, 0, 0},
      {kSse3 | kSsse3 | kSse41 | kSse42, 0, 0},  // nothing counts without SSE
      {0, kSse, 1},
      {kSse3, kSse, 1},  // SSE3 without SSE2
      {0, kSse | kSse2, 2},
      {kSsse3 | kSse41, kSse | kSse2, 2},  // no SSE3
      {kSse3, kSse | kSse2, 3},
      {kSse3 | kSsse3, kSse | kSse2, 4},
      {kSse3 | kSsse3 | kSse41, kSse | kSse2, 5},
      {kSse3 | kSsse3 | kSse41 | kSse42, kSse | kSse2, 6},
      {~0u, ~0u, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SseLevelFromCpuid(c.ecx, c.edx), c.level) << std::hex << "ecx " << c.ecx << " edx " << c.edx;
  }
}

TEST(SseLevelTest, ThisProcessorHasThePackedPath) {
  // Both targets are built for SSE2, so a processor that runs the tests has it.
  EXPECT_GE(GetSseLevel(), 2);
}

}  // namespace
