#include "filters/gaussian_coefficients.h"

#include <algorithm>
#include <cmath>

GaussianCoefficients ComputeGaussianCoefficients(float sigma) {
  // 0.527076 = 0.726^2: the scale that makes the recursive filter's spread match sigma.
  const float alpha = static_cast<float>(std::exp(0.527076)) / std::max(sigma, 0.5f);
  const float lambda = static_cast<float>(std::exp(static_cast<double>(-alpha)));
  const float lambda2 = static_cast<float>(std::exp(static_cast<double>(-2.0f * alpha)));
  const float k = (1.0f - lambda) * (1.0f - lambda) / (1.0f + 2.0f * alpha * lambda - lambda2);

  GaussianCoefficients c;
  c.a0 = k;
  c.a1 = k * (alpha - 1.0f) * lambda;
  c.a2 = k * (alpha + 1.0f) * lambda;
  c.a3 = -k * lambda2;
  c.b1 = -2.0f * lambda;
  c.b2 = lambda2;
  const float feedback_gain = 1.0f + c.b1 + c.b2;
  c.left_edge = (c.a0 + c.a1) / feedback_gain;
  c.right_edge = (c.a2 + c.a3) / feedback_gain;
  return c;
}
