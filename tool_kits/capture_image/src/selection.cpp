#include "selection.h"

#include <algorithm>

namespace {

constexpr int kEdgeMargin = 3;
constexpr int kHandleHalf = 4;  // handles are centred on their point (9 x 10 images)
constexpr int kSideHandleMinLength = 18;

bool Within(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

RECT NormalizeSelection(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

RECT ClipSelection(const RECT& r, const RECT& client) {
  RECT n = NormalizeSelection(r);
  // The client rectangle's right and bottom lie beyond its last pixel, the selection's on it.
  return RECT{std::max(n.left, client.left), std::max(n.top, client.top), std::min(n.right, client.right - 1),
              std::min(n.bottom, client.bottom - 1)};
}

int HitTestSelection(const RECT& selection, int x, int y) {
  const RECT r = NormalizeSelection(selection);
  const int m = kEdgeMargin;
  const bool near_left = Within(x, r.left - m, r.left + m);
  const bool near_right = Within(x, r.right - m, r.right + m);
  const bool near_top = Within(y, r.top - m, r.top + m);
  const bool near_bottom = Within(y, r.bottom - m, r.bottom + m);
  const bool across = Within(x, r.left, r.right);
  const bool down = Within(y, r.top, r.bottom);
  if (near_left && near_top) return kHitTopLeft;
  if (near_right && near_top) return kHitTopRight;
  if (near_left && near_bottom) return kHitBottomLeft;
  if (near_right && near_bottom) return kHitBottomRight;
  if (near_left && down) return kHitLeft;
  if (across && near_top) return kHitTop;
  if (near_right && down) return kHitRight;
  if (across && near_bottom) return kHitBottom;
  if (across && down) return kHitInside;
  return kHitNone;
}

void ApplyTrackMove(RECT* r, int x, int y, int last_x, int last_y, int hit) {
  switch (hit) {
    case kHitNone: *r = RECT{x, y, x, y}; break;
    case kHitInside: OffsetRect(r, x - last_x, y - last_y); break;
    case kHitLeft: r->left = x; break;
    case kHitRight: r->right = x; break;
    case kHitTop: r->top = y; break;
    case kHitBottom: r->bottom = y; break;
    case kHitTopRight: r->right = x, r->top = y; break;
    case kHitTopLeft: r->left = x, r->top = y; break;
    case kHitBottomRight: r->right = x, r->bottom = y; break;
    case kHitBottomLeft: r->left = x, r->bottom = y; break;
    default: break;
  }
}

LPCWSTR CursorForHit(int hit) {
  switch (hit) {
    case kHitInside: return IDC_SIZEALL;
    case kHitLeft:
    case kHitRight: return IDC_SIZEWE;
    case kHitTop:
    case kHitBottom: return IDC_SIZENS;
    case kHitTopLeft:
    case kHitBottomRight: return IDC_SIZENWSE;
    case kHitTopRight:
    case kHitBottomLeft: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

SelectionLayout LayoutSelection(const RECT& s, const RECT& client, const RECT& parent) {
  SelectionLayout layout;
  const int w = s.right - s.left;
  const int h = s.bottom - s.top;
  const int e = (w > 0 || h > 0) ? 1 : 0;
  layout.left_panel_width = s.left - client.left;
  layout.top_panel_height = s.top - client.top;
  // The selection's last column and row stay bright: right and bottom are inclusive.
  layout.right_panel_width = client.right - s.right - e;
  layout.bottom_panel_height = client.bottom - s.bottom - e;
  const bool shown = e == 1;
  const int left = s.left - parent.left;
  const int right = s.right - parent.left;
  const int top = s.top - parent.top;
  const int bottom = s.bottom - parent.top;
  const int middle_x = s.left + w / 2 - parent.left;
  const int middle_y = s.top + h / 2 - parent.top;
  const int k = kHandleHalf;
  layout.marks = {
      {L"track_left_line", left, top, 1, h, shown},
      {L"track_right_line", right, top, 1, h, shown},
      {L"track_top_line", left, top, w, 1, shown},
      {L"track_bottom_line", left, bottom, w, 1, shown},
      {L"track_topleft", left - k, top - k, -1, -1, shown},
      {L"track_topright", right - k, top - k, -1, -1, shown},
      {L"track_bottomleft", left - k, bottom - k, -1, -1, shown},
      {L"track_bottomright", right - k, bottom - k, -1, -1, shown},
      {L"track_left", left - k, middle_y - k, -1, -1, shown && h > kSideHandleMinLength},
      {L"track_right", right - k, middle_y - k, -1, -1, shown && h > kSideHandleMinLength},
      {L"track_top", middle_x - k, top - k, -1, -1, shown && w > kSideHandleMinLength},
      {L"track_bottom", middle_x - k, bottom - k, -1, -1, shown && w > kSideHandleMinLength},
  };
  return layout;
}
