// Plain geometry of the kit: rectangles, sizes and edge widths in window client pixels.
// Value types; any thread.
#pragma once

#include <windows.h>

#include <algorithm>

namespace ui {

// Special values of a control's fixed width or height.
constexpr int kLengthAuto = -1;     // as large as the content wants
constexpr int kLengthStretch = -2;  // fills what the parent leaves

struct Size {
  int cx = 0;
  int cy = 0;
};

// Widths of four edges: margins, paddings, image corners, caption and size-box areas.
struct Edges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
  static Rect FromSize(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }
  RECT ToRECT() const { return RECT{left, top, right, bottom}; }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(POINT pt) const {
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
  }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }

  Rect Deflated(const Edges& e) const {
    Rect r{left + e.left, top + e.top, right - e.right, bottom - e.bottom};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
  }
  Rect Inflated(const Edges& e) const {
    return {left - e.left, top - e.top, right + e.right, bottom + e.bottom};
  }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    if (r.IsEmpty()) return {};
    return r;
  }
  Rect Union(const Rect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
};

}  // namespace ui
