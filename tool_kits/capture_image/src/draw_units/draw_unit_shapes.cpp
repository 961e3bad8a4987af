#include "draw_units/draw_unit_shapes.h"

#include "draw_units/gdi_helpers.h"

bool DrawUnitOutline::Render(HDC dc, HBITMAP, bool) {
  nbase::win::ScopedGdiObject brush = MakeHollowBrush();
  nbase::win::ScopedSelectObject select_brush(dc, brush.get());
  DrawFigure(dc, RenderStart(), RenderEnd());
  return true;
}

void DrawUnitRectangle::DrawFigure(HDC dc, POINT from, POINT to) { ::Rectangle(dc, from.x, from.y, to.x, to.y); }

void DrawUnitEllipse::DrawFigure(HDC dc, POINT from, POINT to) { ::Ellipse(dc, from.x, from.y, to.x, to.y); }

bool DrawUnitLine::Render(HDC dc, HBITMAP, bool) {
  const POINT from = RenderStart(), to = RenderEnd();
  ::MoveToEx(dc, from.x, from.y, nullptr);
  ::LineTo(dc, to.x, to.y);
  return true;
}
