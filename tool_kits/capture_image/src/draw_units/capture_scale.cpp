#include "draw_units/capture_scale.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {
std::atomic<int> g_capture_scale{100};
// The client area's and the screen's sizes (0: not given).
std::atomic<int> g_client_width{0}, g_client_height{0}, g_device_width{0}, g_device_height{0};

// Client pixels that a scaled blur stroke adds on each side.
constexpr int kBlurMargin = 2;

// v x scale / 100 in 64 bits, rounded up (for lengths that must cover at least as much).
int64_t ScaleUp(int64_t v, int scale) { return (v * scale + 99) / 100; }

// Where client column or row `edge` begins on the device, along an axis that the client area
// spans `client` pixels and the screen `device` pixels.
int64_t DeviceEdge(int64_t edge, int client, int device) {
  const int64_t scaled = edge * CaptureScale() / 100;
  if (client <= 0 || device <= 0) return scaled;
  if (edge >= client) return device;
  return std::min<int64_t>(scaled, device);
}
}  // namespace

int CaptureScale() { return g_capture_scale.load(); }

void SetCaptureScale(int percent) { g_capture_scale = percent; }

void SetCaptureScreen(SIZE client, SIZE device) {
  g_client_width = client.cx;
  g_client_height = client.cy;
  g_device_width = device.cx;
  g_device_height = device.cy;
}

int ScaleByCaptureScale(int value) {
  // 64-bit product: no overflow for any coordinate and scale.
  return static_cast<int>(static_cast<int64_t>(value) * CaptureScale() / 100);
}

RECT ScaleSelection(const RECT& r) {
  auto x = [](int64_t edge) { return static_cast<LONG>(DeviceEdge(edge, g_client_width, g_device_width)); };
  auto y = [](int64_t edge) { return static_cast<LONG>(DeviceEdge(edge, g_client_height, g_device_height)); };
  return RECT{x(r.left), y(r.top), x(static_cast<int64_t>(r.right) + 1) - 1, y(static_cast<int64_t>(r.bottom) + 1) - 1};
}

int ScaleBlurWidth(int width) {
  const int scale = CaptureScale();
  if (scale == 100) return width;
  return static_cast<int>(ScaleUp(static_cast<int64_t>(width) + 2 * kBlurMargin, scale));
}
