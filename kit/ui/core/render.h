// The kit's drawing surface and painter. A RenderTarget is a 32-bit premultiplied-alpha DIB
// section (a window's back buffer) with a GDI memory DC and a GDI+ graphics over the same
// pixels; a Painter is what controls paint with during one repaint: fills, borders and
// images are blended straight into the pixels, text and shapes go through GDI+, and code
// that draws with GDI gets the DC (GDI leaves alpha at 0, so use it on opaque windows).
// UI thread only.
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "ui/core/attribute_values.h"
#include "ui/core/font.h"
#include "ui/core/geometry.h"
#include "ui/core/image.h"
#include "base/win/dib_info.h"
#include "base/win/scoped_handle.h"

namespace ui {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // (Re)creates the surface; its pixels are zero (as a new DIB section's are). False when
  // GDI refuses.
  bool Resize(int width, int height);
  // Writes every page of the pixels once on a worker thread, leaving them zero: fresh memory
  // costs the system a fault per page when it is first written (tens of milliseconds for a
  // 4K surface), which the owner can so overlap with other work. Nothing may touch the
  // pixels before WaitForPages; Resize and the destructor wait too.
  void CommitPagesAhead();
  void WaitForPages();
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_.get(); }
  uint32_t* bits() const { return bits_; }
  Gdiplus::Graphics* graphics() const { return graphics_.get(); }

 private:
  void Release();
  int width_ = 0;
  int height_ = 0;
  nbase::win::ScopedMemoryDc dc_;
  nbase::win::ScopedBitmap dib_;
  HGDIOBJ old_bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
  std::thread pages_;  // CommitPagesAhead's worker
};

class Painter {
 public:
  // Paints into `target`, limited to `dirty`.
  Painter(RenderTarget& target, const Rect& dirty);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  const Rect& clip() const { return clip_; }
  // Narrows the clip for the scope's lifetime.
  class ClipScope {
   public:
    ClipScope(Painter& painter, const Rect& rect);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

   private:
    Painter& painter_;
    Rect saved_;
  };

  // GDI+ over the surface, clipped; ends any GDI drawing first.
  Gdiplus::Graphics& graphics();
  // The memory DC, clipped; ends pending GDI+ drawing first.
  HDC dc();

  void Clear(const Rect& rect);  // transparent
  void FillRect(const Rect& rect, Colour colour);
  void FillRoundRect(const Rect& rect, int radius, Colour colour);
  void DrawBorder(const Rect& rect, int width, Colour colour);
  // Draws `source` of `image` (empty: all of it) into `dest`, stretching the middle and
  // keeping `corner` widths unscaled, or tiling; `fade` is the opacity 0..255.
  void DrawImage(const Image& image, const Rect& dest, Rect source = {}, const Edges& corner = {},
                 int fade = 255, bool xtiled = false, bool ytiled = false);

 private:
  void ApplyClip();
  void BlendPart(const Image& image, const Rect& dest, const Rect& source, int fade);
  RenderTarget& target_;
  Rect clip_;
  bool gdi_dirty_ = false;
};

}  // namespace ui
