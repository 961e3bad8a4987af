// The blur's operations on two pixels per AVX2 register. Only this file is compiled for AVX2:
// everything it includes before the target switch keeps the common instruction set, and its
// own functions have internal linkage, so no AVX2 code is shared with the rest of the
// program. Callers use it only where HasUsableAvx2().
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "filters/pixel_lanes.h"
#include "filters/recursive_blur.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "filters/avx2_lanes.h"
#include "filters/recursive_blur_kernels.h"

const BlurKernels& Avx2Kernels() {
  static const BlurKernels kernels = MakeKernels<Avx2Lanes>();
  return kernels;
}

#pragma GCC pop_options
