// The BITMAPINFO of a 32-bit DIB (one 0xAARRGGBB word per pixel): top-down (rows from the
// top) as back buffers, screen grabs and pixel reads use it, or bottom-up (rows from the
// bottom) as the image filters take it. Any thread.
#pragma once

#include <windows.h>

namespace nbase {
namespace win {

inline BITMAPINFO TopDown32BitInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

inline BITMAPINFO BottomUp32BitInfo(int width, int height) {
  BITMAPINFO info = TopDown32BitInfo(width, height);
  info.bmiHeader.biHeight = height;  // positive: bottom-up rows
  return info;
}

}  // namespace win
}  // namespace nbase
