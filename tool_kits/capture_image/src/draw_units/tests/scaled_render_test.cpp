// Invariant: a scaled render (the grab of a scaled screen) draws the unit's points and clip
// multiplied by the capture scale, on copies: the unit keeps its points, so a second render
// draws the same, and pen width, arrow head and font keep their size.
#include <gtest/gtest.h>

#include <memory>

#include "canvas.h"
#include "draw_units/draw_units.h"

namespace {

constexpr RECT kClip = {0, 0, 99, 99};
constexpr COLORREF kGreen = RGB(0, 160, 0);

using ScaledRenderTest = RenderTest;

TEST_F(ScaledRenderTest, ScalesCopiesOfThePoints) {
  // Faults: the stored points scaled in place (a second send or save draws at 1.5 x 1.5), the
  // scale applied when not asked for.
  SetCaptureScale(150);
  DrawUnitRectangle rectangle(20, 20, kClip);
  rectangle.SetEndPoint(101, 33);
  rectangle.set_color(kGreen);
  for (int render = 0; render < 2; ++render) {
    Canvas canvas(300, 200);
    rectangle.RenderUnit(canvas.dc(), nullptr, false, true);
    EXPECT_TRUE(rectangle.scaled());
    // (20, 20)-(101, 33) x 1.5 = (30, 30)-(151, 49); GDI leaves the right and bottom edges out.
    EXPECT_EQ(canvas.PaintedBox(), (RECT{30, 30, 151, 49})) << "render " << render;
    EXPECT_EQ(rectangle.start_point(), (POINT{20, 20}));
    EXPECT_EQ(rectangle.end_point(), (POINT{101, 33}));
  }
  Canvas unscaled(300, 200);
  rectangle.RenderUnit(unscaled.dc(), nullptr, false, false);
  EXPECT_FALSE(rectangle.scaled());
  EXPECT_EQ(unscaled.PaintedBox(), (RECT{20, 20, 101, 33}));

  SetCaptureScale(100);
  Canvas at_100(300, 200);
  rectangle.RenderUnit(at_100.dc(), nullptr, false, true);
  EXPECT_EQ(at_100.Pixels(), unscaled.Pixels());
}

TEST_F(ScaledRenderTest, StrokesScaleTheirClipWithTheirPoints) {
  // A stroke along the selection's right edge stays at the scaled edge instead of being cut
  // back to the unscaled one.
  SetCaptureScale(150);
  DrawUnitBrush brush(10, 50, kClip);
  brush.SetEndPoint(99, 50);
  brush.SetEndPoint(99, 90);
  brush.set_color(kGreen);
  for (int render = 0; render < 2; ++render) {
    Canvas canvas(300, 200);
    brush.RenderUnit(canvas.dc(), nullptr, false, true);
    EXPECT_EQ(canvas.PaintedBox(), (RECT{15, 75, 149, 135})) << "render " << render;
    EXPECT_EQ(canvas.At(148, 100), kGreen) << "the scaled right edge";
  }
  EXPECT_EQ(brush.points()[1], (POINT{99, 50}));
}

TEST_F(ScaledRenderTest, KeepsWidthAndHeadLength) {
  SetCaptureScale(150);
  DrawUnitArrow arrow(10, 10, kClip);
  arrow.SetEndPoint(90, 10);
  arrow.set_pen_width(4);
  Canvas canvas(300, 200);
  arrow.RenderUnit(canvas.dc(), nullptr, false, true);
  EXPECT_EQ(arrow.pen_width(), 4);
  EXPECT_EQ(arrow.head_length(), 21);
  const RECT box = canvas.PaintedBox();
  EXPECT_GE(box.right, 135) << box;         // the tip at 90 x 1.5
  EXPECT_LE(box.bottom - box.top, 27) << box;  // a head of 21 (plus the pen), not 31
}

}  // namespace
