// A white 32-bit memory bitmap with a device context to render draw units into, read back
// pixel by pixel (top-down rows), and the fixture of the tests that render.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "base/win/scoped_handle.h"
#include "draw_units/capture_scale.h"
#include "ui/core/global_manager.h"

class Canvas {
 public:
  static constexpr COLORREF kWhite = RGB(255, 255, 255);

  Canvas(int width, int height) : width_(width), height_(height), dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    Clear();
  }
  ~Canvas() { ::SelectObject(dc_.get(), previous_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  HBITMAP bitmap() const { return bitmap_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(COLORREF colour = kWhite) {
    ::GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = ToPixel(colour);
  }
  // The colour at (x, y); white outside the canvas.
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    ::GdiFlush();
    const uint32_t p = bits_[y * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  std::vector<uint32_t> Pixels() const {
    ::GdiFlush();
    std::vector<uint32_t> pixels(bits_, bits_ + width_ * height_);
    for (auto& p : pixels) p &= 0x00FFFFFF;  // GDI leaves alpha as it pleases
    return pixels;
  }
  // The box around every pixel that is not `background` (right and bottom exclusive); empty
  // when there is none.
  RECT PaintedBox(COLORREF background = kWhite) const {
    RECT box = {width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (At(x, y) == background) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box.right > box.left ? box : RECT{0, 0, 0, 0};
  }
  int CountOf(COLORREF colour) const {
    int count = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) count += At(x, y) == colour;
    return count;
  }
  bool IsBlank() const { return PaintedBox().right == 0; }

 private:
  static uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

  int width_, height_;
  nbase::win::ScopedMemoryDc dc_;
  nbase::win::ScopedBitmap bitmap_;
  uint32_t* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Tests that render: GDI+ runs (texture strokes and the kit's fonts need it), and the
// capture scale is 100 unless a test sets it.
class RenderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ui::GlobalManager::StartGdiplus()); }
  void TearDown() override { SetCaptureScale(100); }
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << "," << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "[" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}
