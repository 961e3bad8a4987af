// Times the capture's blur filters on a 3840 x 2160 picture the way a rebuild of the blurred
// copy uses them (the Gaussian blur at sigma = level, the mosaic over the whole picture with
// blocks of 3 x level, random from level 10), one call per command read from standard
// input, so that a driver can alternate them with another library's calls, round by round.
// Commands, one a line:
//   gauss <level>       the whole call with fresh work memory, which pays for its first
//                       touch on every call (what every rebuild paid before the capture
//                       surface kept its work memory)
//   gauss_kept <level>  the whole call with work memory kept between calls, as the capture
//                       surface keeps it (only the first call allocates)
//   mosaic <level>
//   quit
// First the program pins its thread to one core of the process's affinity and prints
//   {"core": 3}
// (or {"error": ...} and exits with 1); then it answers each command with one line:
//   {"filter": "gauss", "level": 5, "ms": ..., "picture_bytes": ..., "work_peak_bytes": ...,
//    "work_kept_bytes": ...}
// Usage: capture_filters_bench.exe < commands
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filters/gaussian_blur.h"
#include "filters/mosaic.h"
#include "filters/sse_level.h"
#include "filters/work_memory.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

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

// Pins the calling thread to the lowest core of the process's affinity: that core's number,
// or -1 (GetLastError says why). Under Wine the process's affinity is the host process's
// (taskset), and a core outside it is refused with error 87.
int PinToOneCore() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask)) return -1;
  for (int core = 0; core < static_cast<int>(sizeof(DWORD_PTR) * 8); ++core) {
    const DWORD_PTR mask = DWORD_PTR{1} << core;
    if (process_mask & mask) return ::SetThreadAffinityMask(::GetCurrentThread(), mask) != 0 ? core : -1;
  }
  ::SetLastError(ERROR_INVALID_PARAMETER);
  return -1;
}

class Bench {
 public:
  Bench() : picture_(MakePicture()), work_(picture_.size()), packed_(GetSseLevel() >= 2) {}

  // One timed call of `filter` at `level` on a fresh copy of the picture, answered with its
  // line; false for an unknown filter.
  bool Run(const std::string& filter, int level) {
    const float sigma = static_cast<float>(level);
    std::function<bool(uint8_t*)> call;
    if (filter == "gauss") {
      call = [&](uint8_t* pixels) { return GaussianBlur(packed_, kWidth, kHeight, kWidth * 4, sigma, pixels, pixels); };
    } else if (filter == "gauss_kept") {
      call = [&](uint8_t* pixels) {
        return GaussianBlur(packed_, kWidth, kHeight, kWidth * 4, sigma, pixels, pixels, kept_);
      };
    } else if (filter == "mosaic") {
      call = [&](uint8_t* pixels) {
        return ApplyMosaic(kWidth, kHeight, 0, 0, kWidth - 1, kHeight - 1, pixels, 3 * level, 3 * level, level >= 10);
      };
    } else {
      return false;
    }
    Measure(filter.c_str(), level, call);
    return true;
  }

 private:
  void Measure(const char* name, int level, const std::function<bool(uint8_t*)>& filter) {
    std::copy(picture_.begin(), picture_.end(), work_.begin());
    ResetWorkMemoryPeak();
    const uint64_t held_before = WorkMemoryPeak();
    const double start = NowMs();
    const bool ok = filter(work_.data());
    const double ms = NowMs() - start;
    if (!ok) {
      std::printf("{\"filter\": \"%s\", \"level\": %d, \"error\": \"the filter failed\"}\n", name, level);
    } else {
      std::printf(
          "{\"filter\": \"%s\", \"level\": %d, \"ms\": %.3f, \"picture_bytes\": %llu, \"work_peak_bytes\": %llu, "
          "\"work_kept_bytes\": %llu}\n",
          name, level, ms, static_cast<unsigned long long>(picture_.size()),
          static_cast<unsigned long long>(WorkMemoryPeak() - held_before),
          static_cast<unsigned long long>(kept_.line.bytes() + kept_.rest.bytes()));
    }
    std::fflush(stdout);
  }

  const std::vector<uint8_t> picture_;
  std::vector<uint8_t> work_;
  const bool packed_;
  BlurWorkMemory kept_;
};

}  // namespace

int main() {
  const int core = PinToOneCore();
  if (core < 0) {
    std::printf("{\"error\": \"the thread cannot be pinned to a core of the process (error %lu)\"}\n",
                ::GetLastError());
    return 1;
  }
  std::printf("{\"core\": %d}\n", core);
  std::fflush(stdout);
  Bench bench;
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    char filter[32] = {};
    int level = 0;
    if (std::strncmp(line, "quit", 4) == 0) break;
    if (std::sscanf(line, "%31s %d", filter, &level) != 2 || level < 1 || !bench.Run(filter, level)) {
      std::printf("{\"error\": \"unknown command\"}\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
