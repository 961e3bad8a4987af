// Plain geometry of the kit: rectangles, sizes and edge widths in window client pixels.
// Value types; any thread.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// The parts of `a` outside `b` (at most four rectangles; none when `b` covers `a`).
inline std::vector<Rect> SubtractRect(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return {};
  Rect cut = a.Intersect(b);
  if (cut.IsEmpty()) return {a};
  std::vector<Rect> parts;
  if (cut.top > a.top) parts.push_back({a.left, a.top, a.right, cut.top});
  if (cut.bottom < a.bottom) parts.push_back({a.left, cut.bottom, a.right, a.bottom});
  if (cut.left > a.left) parts.push_back({a.left, cut.top, cut.left, cut.bottom});
  if (cut.right < a.right) parts.push_back({cut.right, cut.top, a.right, cut.bottom});
  return parts;
}

// A set of dirty rectangles: overlapping or touching ones merge, and past `limit` entries
// everything merges into one bounding rectangle.
class DirtyRects {
 public:
  explicit DirtyRects(size_t limit = 24) : limit_(limit) {}
  void Add(const Rect& rect) {
    if (rect.IsEmpty()) return;
    Rect merged = rect;
    for (size_t i = 0; i < rects_.size();) {
      const Rect& r = rects_[i];
      bool touches = r.left <= merged.right && merged.left <= r.right && r.top <= merged.bottom &&
                     merged.top <= r.bottom;
      // Merge only when the union wastes little: touching strips along one edge, or overlap.
      Rect both = r.Union(merged);
      long long area = static_cast<long long>(both.Width()) * both.Height();
      long long sum = static_cast<long long>(r.Width()) * r.Height() +
                      static_cast<long long>(merged.Width()) * merged.Height();
      if (touches && area <= sum + sum / 4) {
        merged = both;
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
        continue;
      }
      ++i;
    }
    rects_.push_back(merged);
    if (rects_.size() > limit_) {
      Rect all;
      for (const Rect& r : rects_) all = all.Union(r);
      rects_.assign(1, all);
    }
  }
  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  std::vector<Rect> Take() { return std::exchange(rects_, {}); }
  void Clear() { rects_.clear(); }

 private:
  size_t limit_;
  std::vector<Rect> rects_;
};

}  // namespace ui
