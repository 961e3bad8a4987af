#include "draw_units/draw_unit_brush.h"

#include <algorithm>

#include "base/win/scoped_handle.h"
#include "draw_units/capture_scale.h"
#include "draw_units/texture_stroke.h"

DrawUnitPath::DrawUnitPath(int x, int y, const RECT& clip) : DrawUnit(x, y, clip), points_{POINT{x, y}} {}

void DrawUnitPath::SetEndPoint(int x, int y) {
  const POINT& last = points_.back();
  if (last.x == x && last.y == y) return;
  points_.push_back(POINT{x, y});
}

std::vector<POINT> DrawUnitPath::RenderPoints() const {
  std::vector<POINT> points;
  points.reserve(points_.size());
  for (const POINT& p : points_) points.push_back(RenderPoint(p));
  return points;
}

bool DrawUnitBrush::Render(HDC dc, HBITMAP blurred, bool incremental) {
  const std::vector<POINT> points = RenderPoints();
  const size_t first = FirstToDraw(incremental);
  set_painted(false);
  bool drawn = true;
  if (blur_kind() == kBlurNone) {
    DrawPlain(dc, points, first);
  } else if (first < points.size()) {
    drawn = PaintBlurred(dc, blurred, points, first);
  }
  set_drawn_count(points.size());
  return drawn;
}

void DrawUnitBrush::DrawPlain(HDC dc, const std::vector<POINT>& points, size_t first) {
  nbase::win::ScopedGdiObject fill(::CreateSolidBrush(color()));
  nbase::win::ScopedSelectObject select_fill(dc, fill.get());
  for (size_t i = std::max<size_t>(first, 1); i < points.size(); ++i) {
    const POINT from = ClampToRenderClip(points[i - 1]), to = ClampToRenderClip(points[i]);
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);
    set_painted(true);
  }
}

bool DrawUnitBrush::PaintBlurred(HDC dc, HBITMAP blurred, const std::vector<POINT>& points, size_t first) {
  // On a scaled screen the user saw the stroke magnified: the sent one covers at least as much.
  TextureStroke stroke(dc, blurred, scaled() ? ScaleBlurWidth(pen_width()) : pen_width());
  if (!stroke.ok()) return false;
  if (first == 0) {
    stroke.Dot(ClampToRenderClip(points[0]));
    set_painted(true);
    first = 1;
  }
  for (size_t i = first; i < points.size(); ++i) {
    // The line joins the points as the mouse gave them; the dots stay inside the selection.
    stroke.Line(points[i - 1], points[i]);
    stroke.Dot(ClampToRenderClip(points[i]));
    set_painted(true);
  }
  return stroke.ok();
}
