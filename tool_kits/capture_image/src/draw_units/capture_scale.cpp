#include "draw_units/capture_scale.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<int> g_capture_scale{100};

// Client pixels that a scaled blur stroke adds on each side.
constexpr int kBlurMargin = 2;

// v x scale / 100 in 64 bits, rounded up (for lengths that must cover at least as much).
int64_t ScaleUp(int64_t v, int scale) { return (v * scale + 99) / 100; }
}  // namespace

int CaptureScale() { return g_capture_scale.load(); }

void SetCaptureScale(int percent) { g_capture_scale = percent; }

int ScaleByCaptureScale(int value) {
  // 64-bit product: no overflow for any coordinate and scale.
  return static_cast<int>(static_cast<int64_t>(value) * CaptureScale() / 100);
}

RECT ScaleSelection(const RECT& r) {
  const int64_t s = CaptureScale();
  const int64_t left = r.left * s / 100;
  const int64_t top = r.top * s / 100;
  const int64_t width = (static_cast<int64_t>(r.right) - r.left + 1) * s / 100;
  const int64_t height = (static_cast<int64_t>(r.bottom) - r.top + 1) * s / 100;
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width - 1),
              static_cast<LONG>(top + height - 1)};
}

int ScaleBlurWidth(int width) {
  const int scale = CaptureScale();
  if (scale == 100) return width;
  return static_cast<int>(ScaleUp(static_cast<int64_t>(width) + 2 * kBlurMargin, scale));
}
