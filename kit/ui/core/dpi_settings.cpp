#include "ui/core/dpi_settings.h"

#include <windows.h>

#include <atomic>

namespace ui {
namespace {

std::atomic<bool> g_adaption{false};
std::atomic<int> g_scale{100};

}  // namespace

bool DpiSettings::IsAdaptionOn() { return g_adaption.load(); }
void DpiSettings::SetAdaptionOn(bool on) { g_adaption.store(on); }
int DpiSettings::Scale() { return g_scale.load(); }
void DpiSettings::SetScale(int percent) { g_scale.store(percent); }

int DpiSettings::ScaleValue(int value) {
  const int scale = Scale();
  if (!IsAdaptionOn() || scale == 100 || scale < 1) return value;
  return ::MulDiv(value, scale, 100);
}

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 96;
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace ui
