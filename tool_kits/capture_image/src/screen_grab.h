// The frozen screen and the crop of a selection, as device-dependent bitmaps. UI thread.
#pragma once

#include <windows.h>

#include <functional>

#include "base/win/scoped_handle.h"

// Copies w x h device pixels of the screen from (x, y) (layered windows included) into a new
// bitmap; null when it cannot be made.
nbase::win::ScopedBitmap GrabScreen(int x, int y, int w, int h);

// A new w x h bitmap copied from `grab` at (x, y); `draw_on_grab`, when given, first draws
// onto the grab itself through a memory context (the annotations). Null when no bitmap can
// be made.
nbase::win::ScopedBitmap CropBitmap(HBITMAP grab, int x, int y, int w, int h,
                                    const std::function<void(HDC)>& draw_on_grab);
