// Invariant: a brush keeps its points without consecutive repeats; a plain stroke draws the
// segments after the drawn count (all of them when not incremental) clamped to the clip; a
// mosaic or blur stroke paints the blurred copy exactly where it lies beneath, and reports a
// stroke it could not paint instead of leaving the picture under it in the clear.
#include <gtest/gtest.h>

#include <memory>

#include "canvas.h"
#include "draw_units/draw_unit_brush.h"

namespace {

constexpr RECT kClip = {0, 0, 199, 149};
constexpr COLORREF kRed = RGB(230, 0, 19);

std::unique_ptr<DrawUnitBrush> MakeBrush(std::initializer_list<POINT> points, int kind = kBlurNone, int width = 1,
                                         const RECT& clip = kClip) {
  auto brush = std::make_unique<DrawUnitBrush>(points.begin()->x, points.begin()->y, clip);
  for (auto p = points.begin() + 1; p != points.end(); ++p) brush->SetEndPoint(p->x, p->y);
  brush->set_pen_width(width);
  brush->set_color(kRed);
  brush->set_blur_kind(kind);
  brush->set_blur_level(kind == kBlurNone ? 0 : 5);
  return brush;
}

// A stand-in for the blurred copy: every pixel's colour tells its position.
COLORREF PatternAt(int x, int y) { return RGB(x % 256, y % 256, (x / 256) * 16 + 100); }

class BlurredCopy {
 public:
  explicit BlurredCopy(int width, int height) : canvas_(width, height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ::SetPixel(canvas_.dc(), x, y, PatternAt(x, y));
    ::GdiFlush();
  }
  HBITMAP bitmap() const { return canvas_.bitmap(); }

 private:
  Canvas canvas_;
};

using BrushRenderTest = RenderTest;

TEST_F(BrushRenderTest, KeepsEachPointOnceInARow) {
  auto brush = MakeBrush({{5, 5}});
  brush->SetEndPoint(5, 5);
  brush->SetEndPoint(8, 5);
  brush->SetEndPoint(8, 5);
  brush->SetEndPoint(5, 5);
  ASSERT_EQ(brush->points().size(), 3u);
  EXPECT_EQ(brush->points()[2], (POINT{5, 5}));
  EXPECT_EQ(brush->end_point(), (POINT{5, 5})) << "the end point stays the start point";
}

TEST_F(BrushRenderTest, IncrementalRenderDrawsOnlyTheNewSegments) {
  // Points 20 pixels apart on one row: segment i has its middle at x = 20 + 20 i.
  // Faults: redrawing from the start (slow, and wrong over a snapshot), skipping the segment
  // that joins the drawn part to the new one, a drawn count not updated.
  auto brush = MakeBrush({{10, 20}, {30, 20}, {50, 20}, {70, 20}, {90, 20}});
  Canvas canvas(200, 50);
  brush->RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_EQ(brush->drawn_count(), 5u);
  for (int x : {110, 130, 150}) brush->SetEndPoint(x, 20);

  canvas.Clear();
  brush->RenderUnit(canvas.dc(), nullptr, true, false);
  EXPECT_TRUE(brush->painted());
  EXPECT_EQ(brush->drawn_count(), 8u);
  for (int segment = 0; segment < 7; ++segment) {
    EXPECT_EQ(canvas.At(20 + 20 * segment, 20) == kRed, segment >= 4) << "segment " << segment;
  }

  canvas.Clear();
  brush->RenderUnit(canvas.dc(), nullptr, false, false);
  for (int segment = 0; segment < 7; ++segment) EXPECT_EQ(canvas.At(20 + 20 * segment, 20), kRed) << segment;

  canvas.Clear();
  brush->RenderUnit(canvas.dc(), nullptr, true, false);
  EXPECT_TRUE(canvas.IsBlank()) << "nothing new to draw";
  EXPECT_FALSE(brush->painted());
}

TEST_F(BrushRenderTest, PlainStrokesStayInsideTheClip) {
  // A mouse point beyond the selection draws only up to its edge.
  Canvas canvas(200, 150);
  auto brush = MakeBrush({{20, 20}, {180, 20}, {180, 140}}, kBlurNone, 1, RECT{10, 10, 99, 99});
  brush->RenderUnit(canvas.dc(), nullptr, false, false);
  const RECT box = canvas.PaintedBox();
  EXPECT_EQ(box.right, 100) << box;
  EXPECT_EQ(box.bottom, 99) << box << " (LineTo leaves the last point out)";
  EXPECT_EQ(canvas.At(99, 60), kRed) << "along the clip's right edge";
}

TEST_F(BrushRenderTest, SinglePoints) {
  // A plain stroke of one point draws nothing; a blur stroke of one point is one w x w dot.
  Canvas canvas(200, 150);
  MakeBrush({{50, 50}})->RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_TRUE(canvas.IsBlank());

  BlurredCopy blurred(200, 150);
  auto dot = MakeBrush({{50, 50}}, kBlurMosaic, 20);
  EXPECT_TRUE(dot->RenderUnit(canvas.dc(), blurred.bitmap(), false, false));
  EXPECT_TRUE(dot->painted());
  const RECT box = canvas.PaintedBox();
  EXPECT_GE(box.left, 40) << box;
  EXPECT_GE(box.top, 40) << box;
  EXPECT_LE(box.right, 61) << box;
  EXPECT_LE(box.bottom, 61) << box;
  EXPECT_GE(box.right - box.left, 18) << box;
}

TEST_F(BrushRenderTest, BlurStrokesPaintTheCopyWhereItLies) {
  // Faults: the texture tiled from the stroke instead of the device origin (a shifted picture
  // under the stroke), the caller's pen colour instead of the copy.
  BlurredCopy blurred(200, 150);
  for (int kind : {kBlurMosaic, kBlurGauss}) {
    Canvas canvas(200, 150);
    auto stroke = MakeBrush({{30, 40}, {90, 40}, {150, 100}}, kind, 10);
    ASSERT_TRUE(stroke->RenderUnit(canvas.dc(), blurred.bitmap(), false, false));
    EXPECT_TRUE(stroke->painted());
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        if (canvas.At(x, y) == Canvas::kWhite) continue;
        ++painted;
        ASSERT_EQ(canvas.At(x, y), PatternAt(x, y)) << "kind " << kind << " pixel " << x << "," << y;
      }
    }
    EXPECT_GT(painted, 60 * 9 + 85 * 9) << "both segments, about 10 pixels wide";
    for (POINT p : {POINT{30, 40}, POINT{60, 40}, POINT{120, 70}, POINT{150, 100}}) {
      EXPECT_EQ(canvas.At(p.x, p.y), PatternAt(p.x, p.y)) << p;
    }
  }
}

TEST_F(BrushRenderTest, BlurStrokeWithoutAUsableCopyReportsFailure) {
  // The mosaic must never fall back to showing the clear picture silently: without a copy (it
  // could not be made) or with one GDI+ cannot use, the render says so; the points still
  // count as drawn, as nothing would draw them later either.
  HBITMAP gone = ::CreateBitmap(8, 8, 1, 32, nullptr);
  ::DeleteObject(gone);
  for (HBITMAP copy : {static_cast<HBITMAP>(nullptr), gone}) {
    Canvas canvas(200, 150);
    auto stroke = MakeBrush({{30, 40}, {90, 40}}, kBlurMosaic, 10);
    EXPECT_FALSE(stroke->RenderUnit(canvas.dc(), copy, false, false));
    EXPECT_FALSE(stroke->painted());
    EXPECT_EQ(stroke->drawn_count(), 2u);
    EXPECT_TRUE(canvas.IsBlank());
    stroke->SetEndPoint(120, 40);
    EXPECT_FALSE(stroke->RenderUnit(canvas.dc(), copy, true, false)) << "the new piece fails too";
  }
  // Nothing left to paint is no failure.
  auto stroke = MakeBrush({{30, 40}, {90, 40}}, kBlurGauss, 10);
  BlurredCopy blurred(200, 150);
  Canvas canvas(200, 150);
  ASSERT_TRUE(stroke->RenderUnit(canvas.dc(), blurred.bitmap(), false, false));
  EXPECT_TRUE(stroke->RenderUnit(canvas.dc(), nullptr, true, false));
}

}  // namespace
