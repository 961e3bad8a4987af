// The geometry of an arrow annotation: the head's length for a pen width, and the head's
// triangle for a shaft. Single-precision arithmetic with the double-precision runtime
// functions narrowed, so that every target gives the same vertices.
#pragma once

#include <windows.h>

#include <array>
#include <optional>

// The head's base width in pixels for a pen width: 5 / w + 5 w (10 for 1, 21 for 4, 40 for
// 8). A width below 1 counts as 1.
int ArrowHeadLength(int pen_width);

// The head's triangle (tip, then the two base corners) for a shaft from `start` to `end`: an
// isosceles triangle with base `head_length`, apex angle `head_angle` (radians) and its tip at
// the end point. Empty for a shaft of at most 3 pixels in both directions, which draws no
// arrow at all.
std::optional<std::array<POINT, 3>> ArrowHead(POINT start, POINT end, int head_length, float head_angle);
