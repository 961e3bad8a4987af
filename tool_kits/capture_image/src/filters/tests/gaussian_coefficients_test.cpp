// Invariant: the recursive filter's coefficients follow Deriche's order-0 formulas for the
// given sigma (at least 0.5), and the two directions together pass a constant unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "filters/gaussian_coefficients.h"

namespace {

// The formulas worked out in double precision, independently of the filter's float code.
GaussianCoefficients InDouble(double sigma) {
  const double alpha = std::exp(0.726 * 0.726) / std::max(sigma, 0.5);
  const double lambda = std::exp(-alpha), lambda2 = std::exp(-2 * alpha);
  const double k = (1 - lambda) * (1 - lambda) / (1 + 2 * alpha * lambda - lambda2);
  GaussianCoefficients c;
  c.a0 = static_cast<float>(k);
  c.a1 = static_cast<float>(k * (alpha - 1) * lambda);
  c.a2 = static_cast<float>(k * (alpha + 1) * lambda);
  c.a3 = static_cast<float>(-k * lambda2);
  c.b1 = static_cast<float>(-2 * lambda);
  c.b2 = static_cast<float>(lambda2);
  const double gain = 1 - 2 * lambda + lambda2;
  c.left_edge = static_cast<float>(k * (1 + (alpha - 1) * lambda) / gain);
  c.right_edge = static_cast<float>(k * ((alpha + 1) * lambda - lambda2) / gain);
  return c;
}

void ExpectNear(const GaussianCoefficients& got, const GaussianCoefficients& want, float tolerance) {
  EXPECT_NEAR(got.a0, want.a0, tolerance);
  EXPECT_NEAR(got.a1, want.a1, tolerance);
  EXPECT_NEAR(got.a2, want.a2, tolerance);
  EXPECT_NEAR(got.a3, want.a3, tolerance);
  EXPECT_NEAR(got.b1, want.b1, tolerance);
  EXPECT_NEAR(got.b2, want.b2, tolerance);
  EXPECT_NEAR(got.left_edge, want.left_edge, tolerance);
  EXPECT_NEAR(got.right_edge, want.right_edge, tolerance);
}

TEST(GaussianCoefficientsTest, MatchTheFormulasAtEveryLevel) {
  // Faults: a sign or factor slip in one coefficient, the wrong exponent, the edge factors
  // taken from the wrong pair.
  for (float sigma : {0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 7.5f, 10.0f}) {
    SCOPED_TRACE(sigma);
    ExpectNear(ComputeGaussianCoefficients(sigma), InDouble(sigma), 2e-6f);
  }
}

TEST(GaussianCoefficientsTest, SigmaFiveTable) {
  // The published figures for sigma 5, to six places.
  GaussianCoefficients c = ComputeGaussianCoefficients(5.0f);
  EXPECT_NEAR(c.a0, 0.084697, 1e-6);
  EXPECT_NEAR(c.a1, -0.039909, 1e-6);
  EXPECT_NEAR(c.a2, 0.080806, 1e-6);
  EXPECT_NEAR(c.a3, -0.043013, 1e-6);
  EXPECT_NEAR(c.b1, -1.425258, 1e-6);
  EXPECT_NEAR(c.b2, 0.507840, 1e-6);
}

TEST(GaussianCoefficientsTest, SmallSigmasCountAsOneHalf) {
  // Fault: a division by a sigma of 0 (infinite alpha, coefficients not a number).
  for (float sigma : {0.0f, -3.0f, 0.25f}) {
    GaussianCoefficients c = ComputeGaussianCoefficients(sigma), half = ComputeGaussianCoefficients(0.5f);
    EXPECT_EQ(c.a0, half.a0) << sigma;
    EXPECT_EQ(c.b1, half.b1) << sigma;
    EXPECT_TRUE(std::isfinite(c.left_edge) && std::isfinite(c.right_edge)) << sigma;
  }
}

TEST(GaussianCoefficientsTest, BothDirectionsTogetherPassAConstant) {
  // The weights sum to 1: a constant input's causal and anti-causal steady states add up to it.
  for (float sigma : {0.5f, 1.0f, 5.0f, 10.0f}) {
    GaussianCoefficients c = ComputeGaussianCoefficients(sigma);
    EXPECT_NEAR(c.left_edge + c.right_edge, 1.0f, 1e-5f) << sigma;
  }
}

}  // namespace
