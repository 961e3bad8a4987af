// Free-hand strokes. DrawUnitPath keeps the mouse points (consecutive equal points once) and
// how many of them the last render drew, so that repaints while the stroke grows draw only
// the new pieces. DrawUnitBrush draws the path with the caller's pen (blur kind none) or
// paints it with the mosaic or blurred copy of the picture (blur kinds mosaic and gauss).
#pragma once

#include <vector>

#include "draw_units/draw_unit.h"

class DrawUnitPath : public DrawUnit {
 public:
  DrawUnitPath(int x, int y, const RECT& clip);

  // Appends (x, y) unless it equals the last point; the end point stays the start point.
  void SetEndPoint(int x, int y) override;

  const std::vector<POINT>& points() const { return points_; }
  // How many points the last render had drawn.
  size_t drawn_count() const { return drawn_count_; }

 protected:
  // The points as this render draws them (scaled copies in a scaled render).
  std::vector<POINT> RenderPoints() const;
  // The first point to draw: after the drawn ones when incremental, else the first.
  size_t FirstToDraw(bool incremental) const { return incremental ? drawn_count_ : 0; }
  void set_drawn_count(size_t count) { drawn_count_ = count; }

 private:
  std::vector<POINT> points_;
  size_t drawn_count_ = 0;
};

class DrawUnitBrush : public DrawUnitPath {
 public:
  using DrawUnitPath::DrawUnitPath;

  // A plain stroke draws its segments clamped to the clip. A mosaic or blur stroke paints
  // round dots at the clamped points joined by lines with `blurred` and returns false when it
  // has pieces to paint but no blurred copy, or GDI+ cannot paint with it.
  bool Render(HDC dc, HBITMAP blurred, bool incremental) override;

 private:
  void DrawPlain(HDC dc, const std::vector<POINT>& points, size_t first);
  bool PaintBlurred(HDC dc, HBITMAP blurred, const std::vector<POINT>& points, size_t first);
};
