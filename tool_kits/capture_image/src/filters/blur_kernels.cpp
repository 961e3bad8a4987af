// The blur's operations four values at a time in SSE2 registers, and one value at a time.
#include "filters/pixel_lanes.h"
#include "filters/recursive_blur.h"
#include "filters/recursive_blur_kernels.h"

const BlurKernels& PerChannelKernels() {
  static const BlurKernels kernels = MakeKernels<ChannelLanes>();
  return kernels;
}

const BlurKernels& Sse2Kernels() {
  static const BlurKernels kernels = MakeKernels<Sse2Lanes>();
  return kernels;
}

const BlurKernels& KernelsFor(BlurArithmetic arithmetic) {
  switch (arithmetic) {
    case BlurArithmetic::kAvx2: return Avx2Kernels();
    case BlurArithmetic::kSse2: return Sse2Kernels();
    case BlurArithmetic::kPerChannel: break;
  }
  return PerChannelKernels();
}
