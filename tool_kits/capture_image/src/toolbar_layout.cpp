#include "toolbar_layout.h"

#include <algorithm>

RECT PlaceToolbar(const ToolbarInputs& in) {
  const RECT& r = in.selection;
  int width = std::max<int>(r.right - r.left, in.min_width);
  const int height = in.height;
  int x = 0;
  if (in.bottom_right.x - width < in.work_area.left) {
    x = r.right + (in.work_area.left - in.bottom_right.x);
    width = in.min_width;
  } else {
    x = r.right - width;
  }
  x = std::max(x, 0);
  const bool room_below = in.bottom_right.y + in.gap_both + height <= in.work_area.bottom;
  const bool room_above = in.top_left.y - in.gap_both - height >= in.work_area.top;
  int y = 0;
  if (room_below && room_above) y = r.bottom + in.gap_both;
  else if (room_below) y = r.bottom + in.gap;
  else if (room_above) y = r.top - in.gap_both - height;
  else y = r.bottom - in.gap_both - height;
  return RECT{x, y, x + width, y + height};
}

POINT PlaceSendInfoBar(const RECT& s, int bar_width, int bar_height, int gap, int screen_width,
                       const RECT& toolbar) {
  const int x = s.left + bar_width <= screen_width ? s.left : screen_width - bar_width;
  int y = s.top - gap - bar_height;
  if (y < 0) y = s.top + gap;
  const RECT bar{x, y, x + bar_width, y + bar_height};
  RECT covered{};
  if (!IntersectRect(&covered, &bar, &toolbar)) return POINT{x, y};
  const int above_toolbar = toolbar.top - gap - bar_height;
  y = above_toolbar >= 0 ? above_toolbar : std::max<int>(toolbar.bottom, s.top) + gap;
  return POINT{x, y};
}

RECT PlaceSizeTip(const RECT& s, POINT c, int w, int h, int d, int screen_width, int screen_height) {
  int x = 0;
  if (c.x < s.right - 3) x = c.x - d - w >= 0 ? c.x - d - w : c.x + d;
  else x = c.x + d + w > screen_width ? c.x - d - w : c.x + d;
  int y = 0;
  if (c.y < s.bottom - 3) y = c.y - d - h >= 0 ? c.y - d - h : c.y + d;
  else y = c.y + d + h > screen_height ? c.y - d - h : c.y + d;
  return RECT{x, y, x + w, y + h};
}
