#include "draw_units/draw_unit.h"

#include <algorithm>

#include "base/win/scoped_handle.h"
#include "draw_units/capture_scale.h"

DrawUnit::DrawUnit(int x, int y, const RECT& clip) : start_point_{x, y}, end_point_{x, y}, clip_rect_(clip) {}

DrawUnit::~DrawUnit() = default;

void DrawUnit::SetEndPoint(int x, int y) { end_point_ = POINT{x, y}; }

bool DrawUnit::RenderUnit(HDC dc, HBITMAP blurred, bool incremental, bool scaled) {
  scaled_ = scaled;
  nbase::win::ScopedGdiObject pen(::CreatePen(PS_SOLID, pen_width_, color_));
  nbase::win::ScopedSelectObject select_pen(dc, pen.get());
  return Render(dc, blurred, incremental);
}

POINT DrawUnit::RenderPoint(POINT stored) const {
  if (!scaled_) return stored;
  return POINT{ScaleByCaptureScale(stored.x), ScaleByCaptureScale(stored.y)};
}

RECT DrawUnit::RenderClip() const { return scaled_ ? ScaleSelection(clip_rect_) : clip_rect_; }

POINT DrawUnit::ClampToRenderClip(POINT p) const {
  const RECT clip = RenderClip();
  // std::clamp would assert on an inverted clip; the bounds apply one after the other.
  return POINT{std::min(std::max(p.x, clip.left), clip.right), std::min(std::max(p.y, clip.top), clip.bottom)};
}
