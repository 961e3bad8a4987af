#include "screen_grab.h"

#include "base/win/dib_info.h"

namespace {

// A device context on the whole display, released with DeleteDC.
using ScopedDisplayDc = nbase::win::UniqueAny<nbase::win::traits::MemoryDc>;

}  // namespace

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
                                    const std::function<bool(HDC)>& draw_on_grab) {
  if (!grab || w <= 0 || h <= 0) return {};
  ScopedDisplayDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display) return {};
  nbase::win::ScopedMemoryDc source(CreateCompatibleDC(display.get()));
  nbase::win::ScopedMemoryDc target(CreateCompatibleDC(display.get()));
  nbase::win::ScopedBitmap crop(CreateCompatibleBitmap(display.get(), w, h));
  if (!source || !target || !crop) return {};
  nbase::win::ScopedSelectObject select_grab(source.get(), grab);
  if (draw_on_grab && !draw_on_grab(source.get())) return {};
  {
    nbase::win::ScopedSelectObject select_crop(target.get(), crop.get());
    BitBlt(target.get(), 0, 0, w, h, source.get(), x, y, SRCCOPY);
  }
  return crop;
}
