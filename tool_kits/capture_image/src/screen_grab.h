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

// Copies w x h device pixels of the screen from (x, y) (layered windows included); an empty
// grab (no bitmap) when it cannot be made.
ScreenGrab GrabScreen(int x, int y, int w, int h);

// A new w x h bitmap copied from `grab` at (x, y); `draw_on_grab`, when given, first draws
// onto the grab itself through a memory context (the annotations). Null when no bitmap can
// be made, and when `draw_on_grab` returns false (the grab does not show what it must).
nbase::win::ScopedBitmap CropBitmap(HBITMAP grab, int x, int y, int w, int h,
                                    const std::function<bool(HDC)>& draw_on_grab);
