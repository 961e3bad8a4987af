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
                  uint8_t* destination, BlurWorkMemory& work_memory) {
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
  return BlurPictureWith(arithmetic, ComputeGaussianCoefficients(sigma), picture, work_memory);
}

bool GaussianBlur(bool packed, int width, int height, int row_stride, float sigma, const uint8_t* source,
                  uint8_t* destination) {
  BlurWorkMemory fresh;
  return GaussianBlur(packed, width, height, row_stride, sigma, source, destination, fresh);
}

bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture,
                     BlurWorkMemory& work_memory) {
  const BlurKernels& kernels = KernelsFor(arithmetic);
  const BlurLayout layout = BlurLayout::For(kernels, picture.width, picture.height);
  if (!work_memory.line.Reserve(layout.line_floats * sizeof(float))) return false;
  if (!work_memory.rest.Reserve(layout.memory_floats * sizeof(float))) {
    PrintAllocationFailure();
    return false;
  }
  RunRecursiveBlur(kernels, coefficients, picture, layout, work_memory.line.As<float>(),
                   work_memory.rest.As<float>());
  return true;
}

bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture) {
  BlurWorkMemory fresh;
  return BlurPictureWith(arithmetic, coefficients, picture, fresh);
}
