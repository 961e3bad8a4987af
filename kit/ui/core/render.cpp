#include "ui/core/render.h"

#include <emmintrin.h>

#include <system_error>

namespace ui {
namespace {

inline uint32_t Premultiply(Colour c) {
  uint32_t a = c >> 24;
  uint32_t r = ((c >> 16) & 0xFF) * a / 255;
  uint32_t g = ((c >> 8) & 0xFF) * a / 255;
  uint32_t b = (c & 0xFF) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source-over of a premultiplied pixel scaled by `fade` (0..255) onto a premultiplied pixel.
inline uint32_t BlendOver(uint32_t dst, uint32_t src, uint32_t fade) {
  if (fade != 255) {
    uint32_t a = ((src >> 24) * fade + 127) / 255;
    uint32_t r = (((src >> 16) & 0xFF) * fade + 127) / 255;
    uint32_t g = (((src >> 8) & 0xFF) * fade + 127) / 255;
    uint32_t b = ((src & 0xFF) * fade + 127) / 255;
    src = (a << 24) | (r << 16) | (g << 8) | b;
  }
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  uint32_t inv = 255 - sa;
  uint32_t a = sa + ((dst >> 24) * inv + 127) / 255;
  uint32_t r = ((src >> 16) & 0xFF) + (((dst >> 16) & 0xFF) * inv + 127) / 255;
  uint32_t g = ((src >> 8) & 0xFF) + (((dst >> 8) & 0xFF) * inv + 127) / 255;
  uint32_t b = (src & 0xFF) + ((dst & 0xFF) * inv + 127) / 255;
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// Source-over of one translucent premultiplied colour onto `count` premultiplied pixels:
// BlendOver's arithmetic, channel by channel, four pixels at a time (a darkened screen is
// millions of them).
void BlendColourOverRow(uint32_t* row, int count, uint32_t src) {
  const uint32_t inv = 255 - (src >> 24);
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(static_cast<short>(inv));
  // (v * inv + 127) / 255 == ((v * inv + 128) * 257) >> 16 for every v * inv + 127 below
  // 65535, and v * inv + 128 <= 65153 fits 16 bits.
  const __m128i rounding = _mm_set1_epi16(128);
  const __m128i by255 = _mm_set1_epi16(257);
  const __m128i colour = _mm_set1_epi32(static_cast<int>(src));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i low = _mm_unpacklo_epi8(under, zero);
    __m128i high = _mm_unpackhi_epi8(under, zero);
    low = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(low, factor), rounding), by255);
    high = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(high, factor), rounding), by255);
    // The source's channels added with saturation: min(255, s + scaled), as BlendOver.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_adds_epu8(_mm_packus_epi16(low, high), colour));
  }
  for (; x < count; ++x) row[x] = BlendOver(row[x], src, 255);
}

inline uint32_t Lerp(uint32_t p, uint32_t q, uint32_t t /*0..256*/) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t a = (p >> shift) & 0xFF;
    uint32_t b = (q >> shift) & 0xFF;
    out |= ((a * (256 - t) + b * t) >> 8) << shift;
  }
  return out;
}

}  // namespace

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::CommitPagesAhead() {
  WaitForPages();
  if (!bits_) return;
  char* first = reinterpret_cast<char*>(bits_);
  const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize ? system.dwPageSize : 4096;
  try {
    pages_ = std::thread([first, bytes, page] {
      for (size_t offset = 0; offset < bytes; offset += page) first[offset] = 0;
    });
  } catch (const std::system_error&) {
    // No worker to be had: the first paint takes the faults itself.
  }
}

void RenderTarget::WaitForPages() {
  if (pages_.joinable()) pages_.join();
}

void RenderTarget::Release() {
  WaitForPages();
  graphics_.reset();
  bitmap_.reset();
  if (dc_ && old_bitmap_) SelectObject(dc_.get(), old_bitmap_);
  old_bitmap_ = nullptr;
  dib_.reset();
  dc_.reset();
  bits_ = nullptr;
  width_ = height_ = 0;
}

bool RenderTarget::Resize(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = nbase::win::TopDown32BitInfo(width, height);
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) return false;
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_ || !bits) {
    Release();
    return false;
  }
  old_bitmap_ = SelectObject(dc_.get(), dib_.get());
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  // A new DIB section's pixels are zero already: no pass over megabytes of fresh memory.
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(bits_));
  graphics_ = std::make_unique<Gdiplus::Graphics>(bitmap_.get());
  graphics_->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  return true;
}

Painter::Painter(RenderTarget& target, const Rect& dirty) : target_(target) {
  clip_ = dirty.Intersect(Rect{0, 0, target.width(), target.height()});
  ApplyClip();
}

Painter::~Painter() {
  if (target_.graphics()) {
    target_.graphics()->Flush(Gdiplus::FlushIntentionSync);
    target_.graphics()->ResetClip();
  }
  if (gdi_dirty_) GdiFlush();
  if (target_.dc()) SelectClipRgn(target_.dc(), nullptr);
}

Painter::ClipScope::ClipScope(Painter& painter, const Rect& rect) : painter_(painter), saved_(painter.clip_) {
  painter_.clip_ = painter_.clip_.Intersect(rect);
  painter_.ApplyClip();
}

Painter::ClipScope::~ClipScope() {
  painter_.clip_ = saved_;
  painter_.ApplyClip();
}

void Painter::ApplyClip() {
  if (auto* g = target_.graphics()) {
    g->SetClip(Gdiplus::Rect(clip_.left, clip_.top, clip_.Width(), clip_.Height()));
  }
}

Gdiplus::Graphics& Painter::graphics() {
  if (gdi_dirty_) {
    GdiFlush();
    gdi_dirty_ = false;
  }
  return *target_.graphics();
}

HDC Painter::dc() {
  target_.graphics()->Flush(Gdiplus::FlushIntentionSync);
  HDC dc = target_.dc();
  // SelectClipRgn copies the region.
  nbase::win::ScopedGdiObject region(CreateRectRgn(clip_.left, clip_.top, clip_.right, clip_.bottom));
  SelectClipRgn(dc, static_cast<HRGN>(region.get()));
  gdi_dirty_ = true;
  return dc;
}

void Painter::Clear(const Rect& rect) {
  Rect r = rect.Intersect(clip_);
  if (r.IsEmpty()) return;
  graphics();  // finish GDI first
  uint32_t* bits = target_.bits();
  for (int y = r.top; y < r.bottom; ++y) {
    std::fill(bits + static_cast<size_t>(y) * target_.width() + r.left,
              bits + static_cast<size_t>(y) * target_.width() + r.right, 0u);
  }
}

void Painter::FillRect(const Rect& rect, Colour colour) {
  Rect r = rect.Intersect(clip_);
  if (r.IsEmpty() || (colour >> 24) == 0) return;
  graphics();
  uint32_t src = Premultiply(colour);
  uint32_t* bits = target_.bits();
  if ((colour >> 24) == 0xFF) {
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = bits + static_cast<size_t>(y) * target_.width();
      std::fill(row + r.left, row + r.right, src);  // nothing shows through
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    BlendColourOverRow(bits + static_cast<size_t>(y) * target_.width() + r.left, r.Width(), src);
  }
}

void Painter::FillRoundRect(const Rect& rect, int radius, Colour colour) {
  if (radius <= 0) return FillRect(rect, colour);
  Gdiplus::GraphicsPath path;
  int d = radius * 2;
  path.AddArc(rect.left, rect.top, d, d, 180, 90);
  path.AddArc(rect.right - d, rect.top, d, d, 270, 90);
  path.AddArc(rect.right - d, rect.bottom - d, d, d, 0, 90);
  path.AddArc(rect.left, rect.bottom - d, d, d, 90, 90);
  path.CloseFigure();
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  graphics().FillPath(&brush, &path);
}

void Painter::DrawBorder(const Rect& rect, int width, Colour colour) {
  if (width <= 0) return;
  FillRect({rect.left, rect.top, rect.right, rect.top + width}, colour);
  FillRect({rect.left, rect.bottom - width, rect.right, rect.bottom}, colour);
  FillRect({rect.left, rect.top + width, rect.left + width, rect.bottom - width}, colour);
  FillRect({rect.right - width, rect.top + width, rect.right, rect.bottom - width}, colour);
}

void Painter::BlendPart(const Image& image, const Rect& dest, const Rect& source, int fade) {
  if (dest.IsEmpty() || source.IsEmpty()) return;
  Rect visible = dest.Intersect(clip_);
  if (visible.IsEmpty()) return;
  const uint32_t* src = image.pixels();
  const int sw = image.width();
  uint32_t* bits = target_.bits();
  const int tw = target_.width();
  const bool scaled = dest.Width() != source.Width() || dest.Height() != source.Height();
  // An opaque image's top byte is not alpha: its pixels are read as fully opaque.
  const uint32_t alpha = image.opaque() ? 0xFF000000u : 0u;
  for (int y = visible.top; y < visible.bottom; ++y) {
    uint32_t* row = bits + static_cast<size_t>(y) * tw;
    if (!scaled) {
      const uint32_t* srow = src + static_cast<size_t>(source.top + (y - dest.top)) * sw + source.left - dest.left;
      if (alpha && fade == 255) {
        // Nothing shows through: the row is copied (what BlendOver gives, at memory speed).
        for (int x = visible.left; x < visible.right; ++x) row[x] = srow[x] | alpha;
        continue;
      }
      for (int x = visible.left; x < visible.right; ++x) row[x] = BlendOver(row[x], srow[x] | alpha, fade);
      continue;
    }
    // Bilinear sampling inside the source rectangle (edges clamped, so parts do not bleed).
    int64_t fy = ((static_cast<int64_t>(y - dest.top) * 2 + 1) * source.Height() * 256) / (dest.Height() * 2) - 128;
    int y0 = static_cast<int>(fy >> 8);
    uint32_t ty = static_cast<uint32_t>(fy & 0xFF);
    if (fy < 0) y0 = 0, ty = 0;
    int y1 = std::min(y0 + 1, source.Height() - 1);
    y0 = std::min(y0, source.Height() - 1);
    const uint32_t* r0 = src + static_cast<size_t>(source.top + y0) * sw + source.left;
    const uint32_t* r1 = src + static_cast<size_t>(source.top + y1) * sw + source.left;
    for (int x = visible.left; x < visible.right; ++x) {
      int64_t fx = ((static_cast<int64_t>(x - dest.left) * 2 + 1) * source.Width() * 256) / (dest.Width() * 2) - 128;
      int x0 = static_cast<int>(fx >> 8);
      uint32_t tx = static_cast<uint32_t>(fx & 0xFF);
      if (fx < 0) x0 = 0, tx = 0;
      int x1 = std::min(x0 + 1, source.Width() - 1);
      x0 = std::min(x0, source.Width() - 1);
      uint32_t top = Lerp(r0[x0] | alpha, r0[x1] | alpha, tx);
      uint32_t bottom = Lerp(r1[x0] | alpha, r1[x1] | alpha, tx);
      row[x] = BlendOver(row[x], Lerp(top, bottom, ty), fade);
    }
  }
}

void Painter::DrawImage(const Image& image, const Rect& dest, Rect source, const Edges& corner, int fade,
                        bool xtiled, bool ytiled) {
  if (dest.IsEmpty()) return;
  graphics();  // finish GDI first
  Rect whole{0, 0, image.width(), image.height()};
  source = source.IsEmpty() ? whole : source.Intersect(whole);
  if (source.IsEmpty()) return;
  fade = std::max(0, std::min(255, fade));
  if (xtiled || ytiled) {
    int step_x = xtiled ? source.Width() : dest.Width();
    int step_y = ytiled ? source.Height() : dest.Height();
    ClipScope scope(*this, dest);
    for (int y = dest.top; y < dest.bottom; y += step_y) {
      for (int x = dest.left; x < dest.right; x += step_x) {
        BlendPart(image, Rect::FromSize(x, y, step_x, step_y), source, fade);
      }
    }
    return;
  }
  if (corner.IsZero()) {
    BlendPart(image, dest, source, fade);
    return;
  }
  // Nine-slice: corners as they are, edges stretched along one axis, middle along both.
  int l = std::min(corner.left, source.Width()), r = std::min(corner.right, source.Width() - l);
  int t = std::min(corner.top, source.Height()), b = std::min(corner.bottom, source.Height() - t);
  int sx[4] = {source.left, source.left + l, source.right - r, source.right};
  int sy[4] = {source.top, source.top + t, source.bottom - b, source.bottom};
  int dl = std::min(l, dest.Width() / 2), dr = std::min(r, dest.Width() - dl);
  int dt = std::min(t, dest.Height() / 2), db = std::min(b, dest.Height() - dt);
  int dx[4] = {dest.left, dest.left + dl, dest.right - dr, dest.right};
  int dy[4] = {dest.top, dest.top + dt, dest.bottom - db, dest.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      BlendPart(image, {dx[col], dy[row], dx[col + 1], dy[row + 1]}, {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                fade);
    }
  }
}

}  // namespace ui
