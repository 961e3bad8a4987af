// Invariant: at every capture scale the selection's device pixels follow one rule: each
// device pixel of the screen belongs to exactly one client pixel, so neighbouring selections
// neither overlap nor leave a gap, and the client area's last column and row reach the
// screen's last one, however the system rounded the client area's size.
#include <gtest/gtest.h>

#include <string>

#include "draw_units/capture_scale.h"

namespace {

constexpr SIZE kDevice = {1280, 1024};

// A screen of kDevice at `scale`, with the client area a process that is not DPI-aware gets
// (the screen's size x 96 / dpi, rounded as the system rounds).
class ScaledScreen {
 public:
  explicit ScaledScreen(int scale) : scale_(scale) {
    const int dpi = 96 * scale / 100;
    client_ = SIZE{MulDiv(kDevice.cx, 96, dpi), MulDiv(kDevice.cy, 96, dpi)};
    SetCaptureScale(scale);
    SetCaptureScreen(client_, kDevice);
  }
  ~ScaledScreen() {
    SetCaptureScale(100);
    SetCaptureScreen(SIZE{}, SIZE{});
  }
  SIZE client() const { return client_; }
  std::string label() const { return "scale " + std::to_string(scale_); }

 private:
  int scale_;
  SIZE client_;
};

// The device spans of the client columns (or rows) 0 .. count - 1, one after the other:
// where the next one would begin, or -1 at the first that does not begin where the one
// before ended or is empty.
int WalkSpans(int count, bool columns) {
  int next = 0;
  for (int c = 0; c < count; ++c) {
    const RECT r = ScaleSelection(columns ? RECT{c, 0, c, 0} : RECT{0, c, 0, c});
    const LONG first = columns ? r.left : r.top, last = columns ? r.right : r.bottom;
    if (first != next || last < first) return -1;
    next = last + 1;
  }
  return next;
}

TEST(ScaleSelection, EveryDevicePixelBelongsToOneClientPixel) {
  // Faults: the right or bottom edge one device pixel too far (left + width in place of
  // left + width - 1: the crop takes a column from outside the selection), or the left
  // and the width truncated apart (a selection at the right or bottom edge ends a device
  // pixel short of the screen's last, as does the client area's rounded size scaled back).
  for (int scale : {100, 125, 150, 175, 200, 250}) {
    const ScaledScreen screen(scale);
    EXPECT_EQ(WalkSpans(screen.client().cx, true), kDevice.cx) << screen.label() << ": columns";
    EXPECT_EQ(WalkSpans(screen.client().cy, false), kDevice.cy) << screen.label() << ": rows";
  }
}

TEST(ScaleSelection, SelectionsAtTheEdgesAndInside) {
  // Faults: as above, seen on whole selections; and an edge moved that lies inside the
  // screen (the rule is the scale, truncated, everywhere but the client area's far edges).
  struct Case {
    int scale;
    RECT selection;  // a right or bottom of -1 stands for the client area's last column or row
    RECT device;
  } const cases[] = {
      {100, {100, 100, 299, 199}, {100, 100, 299, 199}},
      {125, {200, 100, 299, 199}, {250, 125, 374, 249}},
      {125, {101, 101, -1, -1}, {126, 126, 1279, 1023}},  // 1024 x 819 client pixels
      {150, {101, 101, -1, -1}, {151, 151, 1279, 1023}},  // 853 x 683
      {175, {0, 0, -1, -1}, {0, 0, 1279, 1023}},          // 731 x 585
      {200, {33, 7, 34, 8}, {66, 14, 69, 17}},
      {250, {101, 101, -1, -1}, {252, 252, 1279, 1023}},  // 512 x 410: the last row ends off-screen
      {250, {101, 101, 200, 150}, {252, 252, 501, 376}},
  };
  for (const Case& c : cases) {
    const ScaledScreen screen(c.scale);
    RECT selection = c.selection;
    if (selection.right < 0) selection.right = screen.client().cx - 1;
    if (selection.bottom < 0) selection.bottom = screen.client().cy - 1;
    const RECT device = ScaleSelection(selection);
    EXPECT_TRUE(EqualRect(&device, &c.device))
        << screen.label() << " (" << selection.left << ", " << selection.top << ", " << selection.right << ", "
        << selection.bottom << ") gives (" << device.left << ", " << device.top << ", " << device.right << ", "
        << device.bottom << ")";
  }
}

}  // namespace
