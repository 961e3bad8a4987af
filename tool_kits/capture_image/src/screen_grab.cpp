#include "screen_grab.h"

namespace {

// A device context on the whole display, released with DeleteDC.
using ScopedDisplayDc = nbase::win::UniqueAny<nbase::win::traits::MemoryDc>;

}  // namespace

nbase::win::ScopedBitmap GrabScreen(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  ScopedDisplayDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display) return {};
  nbase::win::ScopedMemoryDc memory(CreateCompatibleDC(display.get()));
  nbase::win::ScopedBitmap bitmap(CreateCompatibleBitmap(display.get(), w, h));
  if (!memory || !bitmap) return {};
  {
    nbase::win::ScopedSelectObject select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, display.get(), x, y, SRCCOPY | CAPTUREBLT);
  }
  return bitmap;
}

nbase::win::ScopedBitmap CropBitmap(HBITMAP grab, int x, int y, int w, int h,
                                    const std::function<void(HDC)>& draw_on_grab) {
  if (!grab || w <= 0 || h <= 0) return {};
  ScopedDisplayDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display) return {};
  nbase::win::ScopedMemoryDc source(CreateCompatibleDC(display.get()));
  nbase::win::ScopedMemoryDc target(CreateCompatibleDC(display.get()));
  nbase::win::ScopedBitmap crop(CreateCompatibleBitmap(display.get(), w, h));
  if (!source || !target || !crop) return {};
  nbase::win::ScopedSelectObject select_grab(source.get(), grab);
  if (draw_on_grab) draw_on_grab(source.get());
  {
    nbase::win::ScopedSelectObject select_crop(target.get(), crop.get());
    BitBlt(target.get(), 0, 0, w, h, source.get(), x, y, SRCCOPY);
  }
  return crop;
}
