// Coefficients of the recursive Gaussian filter (Deriche's order-0 filter): a causal part
// a0, a1 with feedback b1, b2 and an anti-causal part a2, a3 with the same feedback, plus the
// factors that start each direction as if the edge pixel went on for ever.
#pragma once

struct GaussianCoefficients {
  float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
  float b1 = 0, b2 = 0;
  float left_edge = 0;   // steady-state output of the causal part per unit of constant input
  float right_edge = 0;  // the same for the anti-causal part
};

// Single-precision coefficients for `sigma` (below 0.5 counts as 0.5). The exponentials come
// from the double-precision runtime exp, narrowed, so the table is the same on every target.
GaussianCoefficients ComputeGaussianCoefficients(float sigma);
