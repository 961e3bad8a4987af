#include "draw_units/draw_unit_arrow.h"

#include "base/win/scoped_handle.h"
#include "draw_units/arrow_geometry.h"

DrawUnitArrow::DrawUnitArrow(int x, int y, const RECT& clip) : DrawUnit(x, y, clip), head_length_(ArrowHeadLength(1)) {}

bool DrawUnitArrow::Render(HDC dc, HBITMAP, bool) {
  nbase::win::ScopedGdiObject fill(::CreateSolidBrush(color()));
  nbase::win::ScopedSelectObject select_fill(dc, fill.get());
  head_length_ = ArrowHeadLength(pen_width());

  const POINT start = RenderStart(), end = RenderEnd();
  const auto head = ArrowHead(start, end, head_length_, head_angle_);
  if (!head) return true;
  ::MoveToEx(dc, start.x, start.y, nullptr);
  ::LineTo(dc, end.x, end.y);
  ::Polygon(dc, head->data(), static_cast<int>(head->size()));
  return true;
}
