// An arrow: a shaft from the start point to the end point with a filled triangular head at
// the end. Shafts of at most 3 pixels in both directions draw nothing.
#pragma once

#include "draw_units/draw_unit.h"

class DrawUnitArrow : public DrawUnit {
 public:
  static constexpr float kHeadAngle = 0.65f;  // radians, the head's apex angle

  DrawUnitArrow(int x, int y, const RECT& clip);
  bool Render(HDC dc, HBITMAP blurred, bool incremental) override;

  // The head's base width used by the last render (set from the pen width when drawn).
  int head_length() const { return head_length_; }
  float head_angle() const { return head_angle_; }

 private:
  int head_length_;
  float head_angle_ = kHeadAngle;
};
