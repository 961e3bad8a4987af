// The frozen screen and the crop of a selection. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "base/win/scoped_handle.h"

// The screen's pixels as a 32-bit top-down DIB section; `pixels` (0x00RRGGBB words, rows of
// `width`) lives as long as `bitmap`.
struct ScreenGrab {
  nbase::win::ScopedBitmap bitmap;
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// The virtual screen in device pixels: the union of the displays on the desktop as their
// current modes give them. The system scales its metrics down for a process that is not
// DPI-aware, never the display modes. Empty when no display answers.
RECT DeviceVirtualScreen();

// Copies w x h device pixels of the screen from (x, y) (layered windows included); an empty
// grab (no bitmap) when it cannot be made.
ScreenGrab GrabScreen(int x, int y, int w, int h);

// A new w x h bitmap copied from `grab` at (x, y). `annotate`, when given, draws (the
// annotations, in the grab's coordinates) onto a copy of the grab first; the grab itself is
// never changed. Null when no bitmap can be made, and when `annotate` returns false (the
// picture does not show what it must).
nbase::win::ScopedBitmap CropBitmap(HBITMAP grab, int x, int y, int w, int h,
                                    const std::function<bool(HDC)>& annotate);
