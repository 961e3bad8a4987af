// Times the capture's blur filters on a 3840 x 2160 picture the way a rebuild of the blurred
// copy uses them (the Gaussian blur at sigma = level, the mosaic over the whole picture with
// blocks of 3 x level, random from level 10), on one core, and prints one JSON object a line:
//   {"filter": "gauss", "level": 5, "median_ms": ..., "min_ms": ..., "runs": N,
//    "picture_bytes": ..., "work_peak_bytes": ...}
// "gauss" is the whole call, which allocates its work memory and so pays for its first touch;
// "gauss_compute" runs the same passes on work memory allocated and touched beforehand, to
// tell the arithmetic from the memory's first touch.
// Usage: capture_filters_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "filters/gaussian_blur.h"
#include "filters/mosaic.h"
#include "filters/recursive_blur.h"
#include "filters/gaussian_coefficients.h"
#include "filters/sse_level.h"
#include "filters/work_memory.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kLevels[] = {1, 2, 3, 5, 10};

// Something like a screen: flat panels, text-like strokes and a gradient.
std::vector<uint8_t> MakePicture() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      const bool panel = (x / 480 + y / 270) % 2 == 0;
      const bool stroke = (x % 9 < 2 && y % 17 < 12) && (noise >> 28) > 6;
      p[0] = stroke ? 30 : panel ? 240 : static_cast<uint8_t>(x * 255 / kWidth);
      p[1] = stroke ? 30 : panel ? 240 : static_cast<uint8_t>(y * 255 / kHeight);
      p[2] = stroke ? 30 : panel ? 245 : static_cast<uint8_t>(noise >> 24);
      p[3] = 0;
    }
  }
  return pixels;
}

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Runs `filter` on a fresh copy of the picture `runs` times and prints its line.
void Measure(const char* name, int level, int runs, const std::vector<uint8_t>& picture,
             const std::function<bool(uint8_t*)>& filter) {
  std::vector<uint8_t> work(picture.size());
  std::vector<double> times;
  ResetWorkMemoryPeak();
  const uint64_t held_before = WorkMemoryPeak();
  for (int i = 0; i < runs; ++i) {
    std::copy(picture.begin(), picture.end(), work.begin());
    const double start = NowMs();
    const bool ok = filter(work.data());
    times.push_back(NowMs() - start);
    if (!ok) {
      std::printf("{\"filter\": \"%s\", \"level\": %d, \"error\": \"the filter failed\"}\n", name, level);
      return;
    }
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "{\"filter\": \"%s\", \"level\": %d, \"median_ms\": %.2f, \"min_ms\": %.2f, \"runs\": %d, "
      "\"picture_bytes\": %llu, \"work_peak_bytes\": %llu}\n",
      name, level, times[times.size() / 2], times.front(), runs, static_cast<unsigned long long>(picture.size()),
      static_cast<unsigned long long>(WorkMemoryPeak() - held_before));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  ::SetThreadAffinityMask(::GetCurrentThread(), 1);
  const std::vector<uint8_t> picture = MakePicture();
  const bool packed = GetSseLevel() >= 2;
  for (int level : kLevels) {
    Measure("gauss", level, runs, picture, [&](uint8_t* pixels) {
      return GaussianBlur(packed, kWidth, kHeight, kWidth * 4, static_cast<float>(level), pixels, pixels);
    });
  }
  const BlurKernels& kernels =
      KernelsFor(!packed ? BlurArithmetic::kPerChannel : HasUsableAvx2() ? BlurArithmetic::kAvx2 : BlurArithmetic::kSse2);
  const BlurLayout layout = BlurLayout::For(kernels, kWidth, kHeight);
  WorkBuffer line = WorkBuffer::Allocate(layout.line_floats * sizeof(float));
  WorkBuffer memory = WorkBuffer::Allocate(layout.memory_floats * sizeof(float));
  for (int level : kLevels) {
    Measure("gauss_compute", level, runs, picture, [&](uint8_t* pixels) {
      const BlurPicture blur{kWidth, kHeight, kWidth * 4, pixels, pixels};
      RunRecursiveBlur(kernels, ComputeGaussianCoefficients(static_cast<float>(level)), blur, layout,
                       line.As<float>(), memory.As<float>());
      return true;
    });
  }
  for (int level : kLevels) {
    Measure("mosaic", level, runs, picture, [&](uint8_t* pixels) {
      return ApplyMosaic(kWidth, kHeight, 0, 0, kWidth - 1, kHeight - 1, pixels, 3 * level, 3 * level, level >= 10);
    });
  }
  return 0;
}
