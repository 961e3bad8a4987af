// The two-point figures: rectangle and ellipse outlines (inside unfilled) and a straight line,
// from the start point to the end point in either order, with the caller's pen.
#pragma once

#include "draw_units/draw_unit.h"

// A figure drawn into the bounding box of the two points with a hollow brush.
class DrawUnitOutline : public DrawUnit {
 public:
  using DrawUnit::DrawUnit;
  bool Render(HDC dc, HBITMAP blurred, bool incremental) final;

 protected:
  virtual void DrawFigure(HDC dc, POINT from, POINT to) = 0;
};

class DrawUnitRectangle : public DrawUnitOutline {
 public:
  using DrawUnitOutline::DrawUnitOutline;

 protected:
  void DrawFigure(HDC dc, POINT from, POINT to) override;
};

class DrawUnitEllipse : public DrawUnitOutline {
 public:
  using DrawUnitOutline::DrawUnitOutline;

 protected:
  void DrawFigure(HDC dc, POINT from, POINT to) override;
};

class DrawUnitLine : public DrawUnit {
 public:
  using DrawUnit::DrawUnit;
  bool Render(HDC dc, HBITMAP blurred, bool incremental) override;
};
