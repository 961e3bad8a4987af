#include "blurred_background.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/win/dib_info.h"
#include "draw_units/draw_unit.h"
#include "filters/gaussian_blur.h"
#include "filters/mosaic.h"
#include "filters/sse_level.h"

namespace {

// Mosaic strokes from this level up use random block colours, which do not show the blocks'
// own pixels.
constexpr int kRandomMosaicLevel = 10;

// Whether a 32-bit DIB of width x height can be made and filtered: at least one pixel, its
// byte size within a DWORD and a row's bytes (a filter's stride) within an int.
bool FitsDib(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width * 4 <= std::numeric_limits<int>::max() &&
         height <= std::numeric_limits<int>::max() &&
         width * height * 4 <= std::numeric_limits<DWORD>::max();
}

bool ApplyFilter(uint8_t* pixels, int width, int height, const RECT& clip, int kind, int level, int scale,
                 BlurWorkMemory* work_memory) {
  switch (kind) {
    case kBlurMosaic: {
      const int block = std::max(1, static_cast<int>(3LL * level * scale / 100));
      return ApplyMosaic(width, height, clip.left, clip.top, clip.right, clip.bottom, pixels, block, block,
                         level >= kRandomMosaicLevel);
    }
    case kBlurGauss: {
      BlurWorkMemory fresh;
      return GaussianBlur(GetSseLevel() >= 2, width, height, width * 4, static_cast<float>(level) * scale / 100.0f,
                          pixels, pixels, work_memory ? *work_memory : fresh);
    }
    default:
      return true;  // the plain copy
  }
}

}  // namespace

nbase::win::ScopedBitmap MakeBlurredBackground(HDC dc, const RECT& clip, int kind, int level, int scale,
                                               BlurWorkMemory* work_memory) {
  const int64_t width = static_cast<int64_t>(clip.right) + 1;
  const int64_t height = static_cast<int64_t>(clip.bottom) + 1;
  if (!dc || !FitsDib(width, height)) return {};
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const BITMAPINFO info = nbase::win::BottomUp32BitInfo(w, h);
  void* bits = nullptr;
  nbase::win::ScopedBitmap copy(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  nbase::win::ScopedMemoryDc memory(::CreateCompatibleDC(dc));
  if (!copy || !bits || !memory) return {};
  {
    nbase::win::ScopedSelectObject select(memory.get(), copy.get());
    if (!::BitBlt(memory.get(), 0, 0, w, h, dc, 0, 0, SRCCOPY | CAPTUREBLT)) return {};
  }
  ::GdiFlush();  // the pixels are complete before a filter reads them
  if (level <= 0) return copy;
  if (!ApplyFilter(static_cast<uint8_t*>(bits), w, h, clip, kind, level, scale, work_memory)) return {};
  return copy;
}

void PutBack(HDC dc, HBITMAP copy, const RECT& clip) {
  nbase::win::ScopedMemoryDc memory(::CreateCompatibleDC(dc));
  if (!memory || !copy) return;
  nbase::win::ScopedSelectObject select(memory.get(), copy);
  ::BitBlt(dc, clip.left, clip.top, clip.right - clip.left + 1, clip.bottom - clip.top + 1, memory.get(), clip.left,
           clip.top, SRCCOPY);
}

bool BlurredCopy::PrepareFor(const DrawUnit& unit, HDC dc, const RECT& clip, int scale) {
  if (bitmap_ && unit.blur_level() == level_ && unit.blur_kind() == kind_) return false;
  level_ = unit.blur_level();
  kind_ = unit.blur_kind();
  if (kind_ == kBlurNone) return false;
  bitmap_ = MakeBlurredBackground(dc, clip, kind_, level_, scale, &work_memory_);
  return true;
}
