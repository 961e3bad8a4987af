#include "draw_units/arrow_geometry.h"

#include <cmath>
#include <cstdlib>

namespace {

// To the nearest integer, halves to even (the default rounding mode).
LONG Round(float value) { return static_cast<LONG>(std::nearbyint(value)); }

// The runtime's double-precision functions, their results narrowed.
float Narrow(double value) { return static_cast<float>(value); }
double Wide(float value) { return static_cast<double>(value); }

}  // namespace

int ArrowHeadLength(int pen_width) {
  const int w = pen_width < 1 ? 1 : pen_width;
  return 5 / w + 5 * w;
}

std::optional<std::array<POINT, 3>> ArrowHead(POINT start, POINT end, int head_length, float head_angle) {
  if (std::abs(start.x - end.x) <= 3 && std::abs(start.y - end.y) <= 3) return std::nullopt;

  const int dx = end.x - start.x, dy = end.y - start.y;
  // A vertical shaft gives an infinite quotient and an angle of +-pi/2.
  const float theta = Narrow(std::atan(Wide(static_cast<float>(dy) / static_cast<float>(dx))));
  const float run = dx == 0 ? 0.00001f : static_cast<float>(dx);
  const float rise = static_cast<float>(dy);
  const bool leftward = run < 0;

  // In a frame turned by theta about the start point, the shaft lies on the x axis: towards
  // +x, or towards -x for a leftward arrow (atan only covers -pi/2 .. pi/2).
  const float half_base = static_cast<float>(head_length) * 0.5f;
  float length = Narrow(std::sqrt(Wide(run * run + rise * rise)));
  const float slope = Narrow(std::tan(Wide(head_angle * 0.5f)));
  const float back = leftward ? half_base / slope : -half_base / slope;
  if (leftward) length = -length;

  const float x0 = static_cast<float>(start.x), y0 = static_cast<float>(start.y);
  const POINT tip = {Round(x0 + length), start.y};
  const LONG base_x = Round(static_cast<float>(tip.x) + back);
  const std::array<POINT, 3> frame = {tip, POINT{base_x, Round(y0 - half_base)}, POINT{base_x, Round(y0 + half_base)}};

  const float cos_theta = Narrow(std::cos(Wide(theta))), sin_theta = Narrow(std::sin(Wide(theta)));
  std::array<POINT, 3> turned;
  for (size_t i = 0; i < frame.size(); ++i) {
    const float px = static_cast<float>(frame[i].x) - x0, py = static_cast<float>(frame[i].y) - y0;
    turned[i] = POINT{Round(x0 + px * cos_theta - py * sin_theta), Round(y0 + px * sin_theta + py * cos_theta)};
  }
  return turned;
}
