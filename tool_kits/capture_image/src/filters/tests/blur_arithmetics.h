// The blur's arithmetics as a test parameter: every one, named, and skipped where the
// processor lacks it.
#pragma once

#include <gtest/gtest.h>

#include "filters/recursive_blur.h"
#include "filters/sse_level.h"

inline auto AllBlurArithmetics() {
  return testing::Values(BlurArithmetic::kPerChannel, BlurArithmetic::kSse2, BlurArithmetic::kAvx2);
}

inline const char* BlurArithmeticName(const testing::TestParamInfo<BlurArithmetic>& info) {
  switch (info.param) {
    case BlurArithmetic::kPerChannel: return "PerChannel";
    case BlurArithmetic::kSse2: return "Sse2";
    case BlurArithmetic::kAvx2: return "Avx2";
  }
  return "Unknown";
}

inline bool ProcessorLacks(BlurArithmetic arithmetic) {
  return arithmetic == BlurArithmetic::kAvx2 && !HasUsableAvx2();
}
