// The selection's geometry: which part of the selection a point hits (corners before edges,
// 3-pixel margins, inclusive bounds), how a drag moves it, how it is clipped, and where the
// darkening panels, frame lines and handles go.
#include <gtest/gtest.h>

#include "selection.h"

namespace {

TEST(HitTestSelection, PartsOfTheSelection) {
  const RECT r{100, 100, 299, 199};
  struct Case {
    int x, y, hit;
  };
  const Case cases[] = {
      // Corners, exactly at the 3-pixel margin and just past it.
      {100, 100, kHitTopLeft}, {97, 97, kHitTopLeft}, {103, 103, kHitTopLeft}, {96, 100, kHitNone},
      {104, 104, kHitInside}, {299, 100, kHitTopRight}, {100, 199, kHitBottomLeft}, {302, 202, kHitBottomRight},
      // Edges: within the margin across, inside the span along.
      {98, 150, kHitLeft}, {300, 150, kHitRight}, {200, 97, kHitTop}, {200, 202, kHitBottom},
      // An edge's margin beyond the span belongs to nothing (except at the corners).
      {98, 210, kHitNone}, {200, 150, kHitInside}, {50, 50, kHitNone}, {299, 150, kHitRight},
      // The right and bottom margins to the pixel, on both sides of the edge.
      {302, 150, kHitRight}, {303, 150, kHitNone}, {296, 150, kHitRight}, {295, 150, kHitInside},
      {200, 202, kHitBottom}, {200, 203, kHitNone}, {200, 196, kHitBottom}, {200, 195, kHitInside},
      {296, 196, kHitBottomRight}, {295, 195, kHitInside}, {303, 202, kHitNone}, {302, 203, kHitNone},
  };
  for (const Case& c : cases) {
    // Faults: margins of 2 or 4 pixels, exclusive bounds, edges tested before corners.
    EXPECT_EQ(HitTestSelection(r, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // An inside-out rectangle is normalised first.
  EXPECT_EQ(HitTestSelection(RECT{299, 199, 100, 100}, 100, 100), kHitTopLeft);
}

TEST(HitTestSelection, OnASmallSelectionTheCornersWinInOrder) {
  // Fault: another order of the corner tests on a selection of 6 pixels or less.
  const RECT r{10, 10, 14, 14};
  EXPECT_EQ(HitTestSelection(r, 12, 12), kHitTopLeft);
  EXPECT_EQ(HitTestSelection(r, 16, 12), kHitTopRight);
  EXPECT_EQ(HitTestSelection(r, 12, 16), kHitBottomLeft);
  EXPECT_EQ(HitTestSelection(r, 16, 16), kHitBottomRight);
}

TEST(ApplyTrackMove, EachHitMovesItsEdges) {
  const RECT start{100, 100, 200, 200};
  struct Case {
    int hit;
    RECT expected;
  };
  const Case cases[] = {
      {kHitNone, {250, 260, 250, 260}},        {kHitInside, {120, 130, 220, 230}},
      {kHitLeft, {250, 100, 200, 200}},        {kHitRight, {100, 100, 250, 200}},
      {kHitTop, {100, 260, 200, 200}},         {kHitBottom, {100, 100, 200, 260}},
      {kHitTopRight, {100, 260, 250, 200}},    {kHitTopLeft, {250, 260, 200, 200}},
      {kHitBottomRight, {100, 100, 250, 260}}, {kHitBottomLeft, {250, 100, 200, 260}},
      {7, {100, 100, 200, 200}},
  };
  for (const Case& c : cases) {
    RECT r = start;
    // The mouse went from (230, 230) to (250, 260): a move shifts by (20, 30); no clamping.
    ApplyTrackMove(&r, 250, 260, 230, 230, c.hit);
    EXPECT_EQ(r.left, c.expected.left) << c.hit;
    EXPECT_EQ(r.top, c.expected.top) << c.hit;
    EXPECT_EQ(r.right, c.expected.right) << c.hit;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.hit;
  }
}

TEST(ClipSelection, NormalisesThenClipsToTheClientAreasLastPixel) {
  // Fault: the right and bottom clipped to the client area's exclusive bounds: the crop (right
  // and bottom inclusive) gains a column and a row from beyond the screen.
  const RECT client{0, 0, 1280, 1024};
  struct Case {
    RECT selection, clipped;
  } const cases[] = {
      {{1300, 50, 1200, -20}, {1200, 0, 1279, 50}},
      {{1100, 900, 1400, 1100}, {1100, 900, 1279, 1023}},
      {{-30, -40, 100, 80}, {0, 0, 100, 80}},
      {{100, 100, 1279, 1023}, {100, 100, 1279, 1023}},
  };
  for (const Case& c : cases) {
    const RECT r = ClipSelection(c.selection, client);
    EXPECT_EQ(r.left, c.clipped.left) << c.selection.left;
    EXPECT_EQ(r.top, c.clipped.top) << c.selection.left;
    EXPECT_EQ(r.right, c.clipped.right) << c.selection.left;
    EXPECT_EQ(r.bottom, c.clipped.bottom) << c.selection.left;
  }
}

TEST(CursorForHit, SizesMatchTheEdges) {
  EXPECT_EQ(CursorForHit(kHitInside), IDC_SIZEALL);
  EXPECT_EQ(CursorForHit(kHitLeft), IDC_SIZEWE);
  EXPECT_EQ(CursorForHit(kHitBottom), IDC_SIZENS);
  EXPECT_EQ(CursorForHit(kHitBottomRight), IDC_SIZENWSE);
  EXPECT_EQ(CursorForHit(kHitTopRight), IDC_SIZENESW);
  EXPECT_EQ(CursorForHit(kHitNone), IDC_ARROW);
}

const SelectionMark* Mark(const SelectionLayout& layout, const wchar_t* name) {
  for (const SelectionMark& mark : layout.marks) {
    if (std::wstring(mark.name) == name) return &mark;
  }
  return nullptr;
}

TEST(LayoutSelection, PanelsLeaveTheSelectionBrightIncludingItsLastRowAndColumn) {
  const RECT client{0, 0, 1280, 1024};
  const SelectionLayout layout = LayoutSelection(RECT{100, 100, 299, 199}, client, client);
  // Fault: the inclusive right and bottom edges darkened (a 199 x 99 bright area).
  EXPECT_EQ(layout.left_panel_width, 100);
  EXPECT_EQ(layout.top_panel_height, 100);
  EXPECT_EQ(layout.right_panel_width, 1280 - 299 - 1);
  EXPECT_EQ(layout.bottom_panel_height, 1024 - 199 - 1);
  const SelectionMark* right_line = Mark(layout, L"track_right_line");
  ASSERT_TRUE(right_line);
  EXPECT_EQ(right_line->left, 299);
  EXPECT_EQ(right_line->height, 99);
  const SelectionMark* corner = Mark(layout, L"track_bottomright");
  EXPECT_EQ(corner->left, 295);
  EXPECT_EQ(corner->top, 195);
  EXPECT_TRUE(corner->shown);
  const SelectionMark* side = Mark(layout, L"track_left");
  EXPECT_EQ(side->top, 100 + 99 / 2 - 4);
}

TEST(LayoutSelection, EdgesOfTheScreenAndSmallSelections) {
  const RECT client{0, 0, 1280, 1024};
  // A selection reaching the right edge leaves no right panel.
  EXPECT_LE(LayoutSelection(RECT{100, 100, 1279, 199}, client, client).right_panel_width, 0);
  // No selection: the whole screen is darkened by the left panel... of width 0 and the
  // others; frame and handles hidden.
  const SelectionLayout none = LayoutSelection(RECT{40, 50, 40, 50}, client, client);
  EXPECT_EQ(none.right_panel_width, 1280 - 40);
  EXPECT_FALSE(Mark(none, L"track_topleft")->shown);
  // Side handles show from a side of 19 pixels on (fault: 18 or 20).
  const SelectionLayout small = LayoutSelection(RECT{0, 0, 18, 19}, client, client);
  EXPECT_FALSE(Mark(small, L"track_top")->shown);
  EXPECT_TRUE(Mark(small, L"track_left")->shown);
  // Marks are placed relative to their parent.
  const SelectionLayout offset = LayoutSelection(RECT{100, 100, 299, 199}, client, RECT{10, 20, 1280, 1024});
  EXPECT_EQ(Mark(offset, L"track_left_line")->left, 90);
  EXPECT_EQ(Mark(offset, L"track_left_line")->top, 80);
}

}  // namespace
