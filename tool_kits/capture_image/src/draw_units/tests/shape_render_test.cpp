// Invariant: the two-point units draw their figure between the start and end points in the
// unit's colour and pen width, in either order of the points, leave an outline's inside as it
// was, and give the device context back with the objects it had.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "canvas.h"
#include "draw_units/draw_units.h"

namespace {

constexpr RECT kClip = {0, 0, 199, 149};
constexpr COLORREF kBlue = RGB(0, 0, 255);

template <typename Unit>
std::unique_ptr<Unit> MakeUnit(POINT from, POINT to, int width = 1, COLORREF colour = kBlue) {
  auto unit = std::make_unique<Unit>(from.x, from.y, kClip);
  unit->SetEndPoint(to.x, to.y);
  unit->set_pen_width(width);
  unit->set_color(colour);
  return unit;
}

using ShapeRenderTest = RenderTest;

TEST_F(ShapeRenderTest, ReversedPointsGiveTheSameFigure) {
  // Fault: a figure that depends on the drag direction (empty, or shifted by the pen).
  const POINT top_left = {30, 20}, bottom_right = {120, 90};
  const POINT swaps[][2] = {{bottom_right, top_left}, {{120, 20}, {30, 90}}, {{30, 90}, {120, 20}}};
  for (int kind = 0; kind < 2; ++kind) {
    auto render = [&](POINT from, POINT to) {
      Canvas canvas(200, 150);
      std::unique_ptr<DrawUnit> unit;
      if (kind == 0) unit = MakeUnit<DrawUnitRectangle>(from, to, 3);
      else unit = MakeUnit<DrawUnitEllipse>(from, to, 3);
      EXPECT_TRUE(unit->RenderUnit(canvas.dc(), nullptr, false, false));
      return canvas.Pixels();
    };
    const auto forward = render(top_left, bottom_right);
    for (const auto& swap : swaps) EXPECT_EQ(render(swap[0], swap[1]), forward) << "kind " << kind << " from " << swap[0];
  }
}

TEST_F(ShapeRenderTest, OutlinesLeaveTheInsideAsItWas) {
  // Fault: the DC's current brush filling the figure.
  Canvas canvas(200, 150);
  canvas.Clear(RGB(10, 200, 10));
  ::SelectObject(canvas.dc(), ::GetStockObject(BLACK_BRUSH));
  auto rectangle = MakeUnit<DrawUnitRectangle>({20, 20}, {100, 80}, 2);
  auto ellipse = MakeUnit<DrawUnitEllipse>({110, 20}, {190, 140}, 2);
  rectangle->RenderUnit(canvas.dc(), nullptr, false, false);
  ellipse->RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_EQ(canvas.At(60, 50), RGB(10, 200, 10));
  EXPECT_EQ(canvas.At(150, 80), RGB(10, 200, 10));
  EXPECT_EQ(canvas.At(20, 50), kBlue);   // left edge
  EXPECT_EQ(canvas.At(110, 80), kBlue);  // the ellipse's leftmost point
}

TEST_F(ShapeRenderTest, LineRunsFromStartToEnd) {
  Canvas canvas(200, 150);
  MakeUnit<DrawUnitLine>({10, 10}, {110, 110})->RenderUnit(canvas.dc(), nullptr, false, false);
  for (int i = 10; i < 110; ++i) ASSERT_EQ(canvas.At(i, i), kBlue) << i;
  EXPECT_EQ(canvas.PaintedBox(), (RECT{10, 10, 110, 110}));
}

TEST_F(ShapeRenderTest, ArrowFillsItsHeadAtTheEnd) {
  // Faults: the head at the start, an unfilled head, a shaft without a head.
  Canvas canvas(200, 150);
  auto arrow = MakeUnit<DrawUnitArrow>({20, 75}, {180, 75}, 4);
  arrow->RenderUnit(canvas.dc(), nullptr, false, false);
  EXPECT_EQ(arrow->head_length(), 21);
  // Head from x 180 back to 180 - 10.5 / tan(0.325) = 149, 21 pixels wide at its base.
  EXPECT_EQ(canvas.At(155, 68), kBlue);
  EXPECT_EQ(canvas.At(155, 82), kBlue);
  EXPECT_EQ(canvas.At(35, 68), Canvas::kWhite) << "no head at the start";
  EXPECT_EQ(canvas.At(100, 75), kBlue) << "shaft";
  const RECT box = canvas.PaintedBox();
  EXPECT_GE(box.right, 180);
  EXPECT_GE(box.bottom - box.top, 22) << box;
  EXPECT_LE(box.bottom - box.top, 27) << box << " (the base and the pen's outline)";
}

TEST_F(ShapeRenderTest, VerticalArrowsPointAlongTheirShaft) {
  for (const auto& [end, tip_side] : {std::pair<POINT, int>{{100, 140}, +1}, {{100, 10}, -1}}) {
    Canvas canvas(200, 150);
    MakeUnit<DrawUnitArrow>({100, 75}, end, 2)->RenderUnit(canvas.dc(), nullptr, false, false);
    // Head 12 wide and 18 long: 16 pixels from the tip it is more than 8 wide.
    const int near_end = end.y - tip_side * 16, near_start = 75 + tip_side * 16;
    EXPECT_EQ(canvas.At(96, near_end), kBlue) << end;
    EXPECT_EQ(canvas.At(104, near_end), kBlue) << end;
    EXPECT_EQ(canvas.At(96, near_start), Canvas::kWhite) << end;
  }
}

TEST_F(ShapeRenderTest, ShortArrowsDrawNothingAndWidthZeroDrawsAsOne) {
  Canvas canvas(200, 150);
  EXPECT_TRUE(MakeUnit<DrawUnitArrow>({50, 50}, {53, 47}, 4)->RenderUnit(canvas.dc(), nullptr, false, false));
  EXPECT_TRUE(canvas.IsBlank()) << "neither shaft nor head within 3 pixels";

  Canvas thin(200, 150), zero(200, 150);
  auto one = MakeUnit<DrawUnitArrow>({20, 50}, {150, 90}, 1);
  auto none = MakeUnit<DrawUnitArrow>({20, 50}, {150, 90}, 0);
  one->RenderUnit(thin.dc(), nullptr, false, false);
  none->RenderUnit(zero.dc(), nullptr, false, false);
  EXPECT_EQ(none->head_length(), 10);
  EXPECT_EQ(zero.Pixels(), thin.Pixels());
}

TEST_F(ShapeRenderTest, RendersGiveTheDeviceContextBackAsItWas) {
  // Fault: a pen, brush or font left selected (and then deleted under the caller), or the
  // background mode or text colour changed for later drawing.
  std::vector<std::function<std::unique_ptr<DrawUnit>()>> makers = {
      [] { return MakeUnit<DrawUnitRectangle>({10, 10}, {90, 60}); },
      [] { return MakeUnit<DrawUnitEllipse>({10, 10}, {90, 60}); },
      [] { return MakeUnit<DrawUnitLine>({10, 10}, {90, 60}); },
      [] { return MakeUnit<DrawUnitArrow>({10, 10}, {90, 60}, 4); },
      [] {
        auto text = std::make_unique<DrawUnitText>(10, 10, kClip, true);
        text->SetEndPoint(90, 60);
        text->set_text(L"note");
        return std::unique_ptr<DrawUnit>(std::move(text));
      },
      [] { return std::unique_ptr<DrawUnit>(std::make_unique<DrawUnitText>(10, 10, kClip, false)); },
      [] { return MakeUnit<DrawUnitBrush>({10, 10}, {90, 60}); },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    Canvas canvas(200, 150);
    HDC dc = canvas.dc();
    ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    ::SelectObject(dc, ::GetStockObject(GRAY_BRUSH));
    ::SelectObject(dc, ::GetStockObject(ANSI_FIXED_FONT));
    ::SetBkMode(dc, OPAQUE);
    ::SetTextColor(dc, RGB(1, 2, 3));
    makers[i]()->RenderUnit(dc, nullptr, false, false);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), ::GetStockObject(WHITE_PEN)) << "unit " << i;
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), ::GetStockObject(GRAY_BRUSH)) << "unit " << i;
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), ::GetStockObject(ANSI_FIXED_FONT)) << "unit " << i;
    EXPECT_EQ(::GetBkMode(dc), OPAQUE) << "unit " << i;
    EXPECT_EQ(::GetTextColor(dc), RGB(1, 2, 3)) << "unit " << i;
  }
}

}  // namespace
