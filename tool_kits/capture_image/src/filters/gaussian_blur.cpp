#include "filters/gaussian_blur.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "filters/gaussian_coefficients.h"
#include "filters/recursive_blur.h"
#include "filters/sse_level.h"
#include "filters/work_memory.h"

namespace {

// Exactly these bytes, whatever mode the runtime's stdout translates newlines in.
void PrintAllocationFailure() {
  std::fflush(stdout);
  const int fd = _fileno(stdout);
  const int previous_mode = fd >= 0 ? _setmode(fd, _O_BINARY) : -1;
  std::fputs("memory alloc error\r\n", stdout);
  std::fflush(stdout);
  if (previous_mode != -1) _setmode(fd, previous_mode);
}

}  // namespace

bool GaussianBlur(bool packed, int width, int height, int row_stride, float sigma, const uint8_t* source,
                  uint8_t* destination) {
  if (!source || !destination || width < 1 || height < 1) return false;
  if (row_stride < 0 || static_cast<int64_t>(row_stride) < static_cast<int64_t>(width) * 4) return false;
  if (static_cast<int64_t>(width) * height < 16 || width <= 1 || height <= 1) return true;

  // Packed: several pixels' values of a channel in one register, four in SSE2 registers,
  // eight where AVX2 can be used; the arithmetic and the result are the same.
  static const bool avx2 = HasUsableAvx2();
  const BlurArithmetic arithmetic = !packed ? BlurArithmetic::kPerChannel
                                    : avx2  ? BlurArithmetic::kAvx2
                                            : BlurArithmetic::kSse2;
  const BlurPicture picture{width, height, row_stride, source, destination};
  return BlurPictureWith(arithmetic, ComputeGaussianCoefficients(sigma), picture);
}

bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture) {
  const BlurKernels& kernels = KernelsFor(arithmetic);
  const BlurLayout layout = BlurLayout::For(kernels, picture.width, picture.height);
  WorkBuffer line = WorkBuffer::Allocate(layout.line_floats * sizeof(float));
  if (!line) return false;
  WorkBuffer memory = WorkBuffer::Allocate(layout.memory_floats * sizeof(float));
  if (!memory) {
    PrintAllocationFailure();
    return false;
  }
  RunRecursiveBlur(kernels, coefficients, picture, layout, line.As<float>(), memory.As<float>());
  return true;
}
