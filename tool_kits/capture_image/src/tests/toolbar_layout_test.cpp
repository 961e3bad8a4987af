// Where the toolbar, the send-info bar and the size tip go around a selection.
#include <gtest/gtest.h>

#include "toolbar_layout.h"

namespace {

ToolbarInputs Inputs(RECT selection) {
  ToolbarInputs in;
  in.selection = selection;
  in.min_width = 574;
  in.height = 42;
  in.gap = 4;
  in.gap_both = 8;
  in.top_left = POINT{selection.left, selection.top};  // window at the screen's origin
  in.bottom_right = POINT{selection.right, selection.bottom};
  in.work_area = RECT{0, 0, 1280, 984};
  return in;
}

void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rr);
  EXPECT_EQ(r.bottom, b);
}

TEST(PlaceToolbar, BelowRightAlignedAboveOrInside) {
  // Room on both sides: below by t, right-aligned with the selection, at least 574 wide.
  ExpectRect(PlaceToolbar(Inputs({700, 300, 1000, 500})), 426, 508, 1000, 550);
  // A selection wider than the toolbar: the toolbar takes its width.
  ExpectRect(PlaceToolbar(Inputs({100, 300, 1100, 500})), 100, 508, 1100, 550);
  // Crossing the work area's left edge: it starts there with the least width.
  ExpectRect(PlaceToolbar(Inputs({100, 100, 299, 199})), 0, 207, 574, 249);
  // Room below only (near the top): gap g instead of t.
  ExpectRect(PlaceToolbar(Inputs({700, 20, 1000, 200})), 426, 204, 1000, 246);
  // Touching the bottom of the work area with room above: above the selection.
  ExpectRect(PlaceToolbar(Inputs({700, 500, 1000, 960})), 426, 450, 1000, 492);
  // A full-screen selection: inside, along its bottom.
  ExpectRect(PlaceToolbar(Inputs({0, 0, 1279, 983})), 0, 933, 1279, 975);
}

TEST(PlaceToolbar, WithoutRoomBelowItStaysInsideTheWorkArea) {
  // No room below (the selection ends at the work area's bottom), and the selection's top
  // around g + h and t + h from the work area's top: above the selection only from t + h on,
  // else inside along its bottom. Fault: the room above judged by g while the toolbar is set
  // t above the selection, which puts it above the work area.
  struct Case {
    int work_top;
    int height;  // 42, or 84 with the tool-options strip
    int top;     // the selection's top
    int want_y;
  } const cases[] = {
      {0, 42, 45, 933},    {0, 42, 46, 933},    {0, 42, 49, 933},    {0, 42, 50, 0},
      {40, 84, 127, 891},  {40, 84, 128, 891},  {40, 84, 131, 891},  {40, 84, 132, 40},
  };
  for (const Case& c : cases) {
    ToolbarInputs in = Inputs({700, c.top, 1000, 983});
    in.height = c.height;
    in.work_area.top = c.work_top;
    const RECT r = PlaceToolbar(in);
    EXPECT_EQ(r.top, c.want_y) << c.work_top << "/" << c.top;
    EXPECT_GE(r.top, c.work_top) << c.top;
    EXPECT_LE(r.bottom, in.work_area.bottom) << c.top;
  }
}

TEST(PlaceSendInfoBar, AboveTheLeftEdgeOrInsideAtTheTop) {
  POINT p = PlaceSendInfoBar(RECT{100, 200, 400, 300}, 180, 30, 4, 1280, RECT{});
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 166);
  // At the screen's top: 4 pixels inside the selection.
  p = PlaceSendInfoBar(RECT{100, 0, 400, 300}, 180, 30, 4, 1280, RECT{});
  EXPECT_EQ(p.y, 4);
  // Never past the right edge.
  p = PlaceSendInfoBar(RECT{1200, 200, 1279, 300}, 180, 30, 4, 1280, RECT{});
  EXPECT_EQ(p.x, 1100);
}

TEST(PlaceSendInfoBar, NeverUnderTheToolbar) {
  // The toolbar where PlaceToolbar puts it, and the bar (180 x 30) beside it. Fault: with no
  // room below the selection both go above it and the bar lies under the toolbar, so the user
  // cannot see who the capture goes to.
  struct Case {
    const char* what;
    RECT selection;
    int want_y;
  } const cases[] = {
      {"toolbar above: bar above the toolbar", {100, 700, 400, 983}, 616},
      {"toolbar above at the top: bar inside the selection", {100, 60, 400, 983}, 64},
      {"short selection at the top, toolbar below: bar below the toolbar", {100, 0, 400, 20}, 70},
      {"toolbar below: the bar's own place", {100, 300, 400, 500}, 266},
      {"both inside a full-screen selection, apart", {0, 0, 1279, 983}, 4},
  };
  for (const Case& c : cases) {
    const RECT toolbar = PlaceToolbar(Inputs(c.selection));
    const POINT p = PlaceSendInfoBar(c.selection, 180, 30, 4, 1280, toolbar);
    const RECT bar{p.x, p.y, p.x + 180, p.y + 30};
    RECT covered{};
    EXPECT_FALSE(IntersectRect(&covered, &bar, &toolbar)) << c.what;
    EXPECT_EQ(p.x, c.selection.left) << c.what;
    EXPECT_EQ(p.y, c.want_y) << c.what;
  }
}

TEST(PlaceSizeTip, FollowsTheCursorAndFlipsAtTheEdges) {
  const RECT s{100, 100, 299, 199};
  // Dragging the bottom-right corner: below and right of the cursor.
  RECT r = PlaceSizeTip(s, POINT{299, 199}, 75, 40, 10, 1280, 1024);
  ExpectRect(r, 309, 209, 384, 249);
  // Inside the selection: above and left.
  r = PlaceSizeTip(s, POINT{200, 150}, 75, 40, 10, 1280, 1024);
  ExpectRect(r, 115, 100, 190, 140);
  // Inside but too near the top-left to go above and left: below and right instead.
  r = PlaceSizeTip(RECT{0, 0, 299, 199}, POINT{20, 20}, 75, 40, 10, 1280, 1024);
  ExpectRect(r, 30, 30, 105, 70);
  // Near the right and bottom screen edges: flipped back.
  r = PlaceSizeTip(RECT{100, 100, 1279, 1023}, POINT{1279, 1023}, 75, 40, 10, 1280, 1024);
  ExpectRect(r, 1194, 973, 1269, 1013);
}

}  // namespace
