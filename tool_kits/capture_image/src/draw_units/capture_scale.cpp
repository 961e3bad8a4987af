#include "draw_units/capture_scale.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<int> g_capture_scale{100};
}  // namespace

int CaptureScale() { return g_capture_scale.load(); }

void SetCaptureScale(int percent) { g_capture_scale = percent; }

int ScaleByCaptureScale(int value) {
  // 64-bit product: no overflow for any coordinate and scale.
  return static_cast<int>(static_cast<int64_t>(value) * CaptureScale() / 100);
}
