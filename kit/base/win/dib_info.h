// The BITMAPINFO of a 32-bit top-down DIB (rows from the top, one 0xAARRGGBB word per
// pixel), as back buffers, screen grabs and pixel reads use it. Any thread.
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

}  // namespace win
}  // namespace nbase
