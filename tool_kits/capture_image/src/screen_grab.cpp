#include "screen_grab.h"

#include <optional>

#include "base/win/dib_info.h"

namespace {

// A device context on the whole display, released with DeleteDC.
using ScopedDisplayDc = nbase::win::UniqueAny<nbase::win::traits::MemoryDc>;

}  // namespace

RECT DeviceVirtualScreen() {
  RECT united{};
  DISPLAY_DEVICEW display{};
  display.cb = sizeof display;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &display, 0); ++i, display.cb = sizeof display) {
    if (!(display.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsExW(display.DeviceName, ENUM_CURRENT_SETTINGS, &mode, 0)) continue;
    const RECT area{mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                    mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
    UnionRect(&united, &united, &area);
  }
  return united;
}

ScreenGrab GrabScreen(int x, int y, int w, int h) {
  ScreenGrab grab;
  if (w <= 0 || h <= 0) return grab;
  ScopedDisplayDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display) return grab;
  nbase::win::ScopedMemoryDc memory(CreateCompatibleDC(display.get()));
  BITMAPINFO info = nbase::win::TopDown32BitInfo(w, h);
  void* bits = nullptr;
  // A DIB section: the pixels are at hand for the display without another copy.
  nbase::win::ScopedBitmap bitmap(CreateDIBSection(display.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap || !bits) return grab;
  {
    nbase::win::ScopedSelectObject select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, display.get(), x, y, SRCCOPY | CAPTUREBLT);
  }
  GdiFlush();
  grab.bitmap = std::move(bitmap);
  grab.pixels = static_cast<uint32_t*>(bits);
  grab.width = w;
  grab.height = h;
  return grab;
}

nbase::win::ScopedBitmap CropBitmap(HBITMAP grab, int x, int y, int w, int h,
                                    const std::function<bool(HDC)>& annotate) {
  if (!grab || x < 0 || y < 0 || w <= 0 || h <= 0) return {};
  ScopedDisplayDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display) return {};
  nbase::win::ScopedMemoryDc source(CreateCompatibleDC(display.get()));
  nbase::win::ScopedMemoryDc target(CreateCompatibleDC(display.get()));
  nbase::win::ScopedBitmap crop(CreateCompatibleBitmap(display.get(), w, h));
  if (!source || !target || !crop) return {};
  nbase::win::ScopedSelectObject select_grab(source.get(), grab);
  HDC picture = source.get();
  // The annotations go onto a copy of the grab up to the crop's far corner (their blurred
  // copies read the picture from its origin): the grab stays the frozen screen, so a save
  // the user cancels, or one that fails, leaves nothing behind to be drawn a second time.
  nbase::win::ScopedMemoryDc canvas;
  nbase::win::ScopedBitmap annotated;
  std::optional<nbase::win::ScopedSelectObject> select_annotated;
  if (annotate) {
    BITMAPINFO info = nbase::win::TopDown32BitInfo(x + w, y + h);
    void* bits = nullptr;
    canvas.reset(CreateCompatibleDC(display.get()));
    annotated.reset(CreateDIBSection(display.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas || !annotated || !bits) return {};
    select_annotated.emplace(canvas.get(), annotated.get());
    if (!BitBlt(canvas.get(), 0, 0, x + w, y + h, source.get(), 0, 0, SRCCOPY)) return {};
    if (!annotate(canvas.get())) return {};
    picture = canvas.get();
  }
  {
    nbase::win::ScopedSelectObject select_crop(target.get(), crop.get());
    BitBlt(target.get(), 0, 0, w, h, picture, x, y, SRCCOPY);
  }
  return crop;
}
