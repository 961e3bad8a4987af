// Invariant: an arrow's head is the isosceles triangle of base 5 / w + 5 w and apex angle
// 0.65 with its tip at the end point, pointing along the shaft in every direction, computed
// in single precision; shafts of at most 3 pixels both ways have no arrow.
#include <gtest/gtest.h>

#include "canvas.h"
#include "draw_units/arrow_geometry.h"
#include "draw_units/draw_unit_arrow.h"

namespace {

TEST(ArrowGeometryTest, HeadLengthByPenWidth) {
  // A width of 0 (or less) counts as 1 instead of dividing by zero.
  const std::pair<int, int> table[] = {{-2, 10}, {0, 10}, {1, 10}, {2, 12}, {3, 16}, {4, 21}, {5, 26}, {8, 40}, {30, 150}};
  for (const auto& [width, length] : table) EXPECT_EQ(ArrowHeadLength(width), length) << "width " << width;
}

TEST(ArrowGeometryTest, GoldenVertexTable) {
  // Worked out from the formulas with every step rounded to single precision (round half to
  // even: the 10.5 of width 4 gives 90 and 110). Faults: the head at the start, a leftward or
  // vertical arrow's head turned the wrong way, rounding away from even, double precision.
  struct Case {
    POINT start, end;
    int width;
    POINT tip, base1, base2;
  } cases[] = {
      {{100, 100}, {200, 100}, 1, {200, 100}, {185, 95}, {185, 105}},  // rightward
      {{200, 100}, {100, 100}, 1, {100, 100}, {115, 95}, {115, 105}},  // leftward
      {{100, 100}, {100, 200}, 1, {100, 200}, {105, 185}, {95, 185}},  // straight down (dx 0)
      {{100, 100}, {100, 20}, 4, {100, 20}, {90, 51}, {110, 51}},      // straight up
      {{50, 60}, {130, 17}, 8, {130, 17}, {69, 27}, {88, 62}},         // up and right
      {{130, 17}, {50, 60}, 4, {50, 60}, {72, 36}, {82, 55}},          // down and left
      {{10, 10}, {14, 10}, 1, {14, 10}, {-1, 5}, {-1, 15}},            // 4 pixels: drawn
      {{10, 10}, {6, 13}, 2, {6, 13}, {17, -3}, {24, 7}},
      {{0, 0}, {300, 1}, 0, {300, 1}, {285, -4}, {285, 6}},  // width 0 as width 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end << " width " << c.width);
    const auto head = ArrowHead(c.start, c.end, ArrowHeadLength(c.width), DrawUnitArrow::kHeadAngle);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ((*head)[0], c.tip);
    EXPECT_EQ((*head)[1], c.base1);
    EXPECT_EQ((*head)[2], c.base2);
  }
}

TEST(ArrowGeometryTest, ThreePixelRule) {
  // Within 3 pixels on both axes there is no arrow; 4 on one axis is enough.
  const POINT start = {50, 50};
  const std::pair<POINT, bool> table[] = {{{50, 50}, false}, {{53, 53}, false}, {{47, 47}, false}, {{53, 47}, false},
                                          {{54, 50}, true},  {{50, 46}, true},  {{46, 53}, true},  {{53, 54}, true}};
  for (const auto& [end, drawn] : table) {
    EXPECT_EQ(ArrowHead(start, end, 10, DrawUnitArrow::kHeadAngle).has_value(), drawn) << end;
  }
}

}  // namespace
