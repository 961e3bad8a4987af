// The Gaussian blur computed the plain way, for the tests: the recursions written out line by
// line, one channel at a time, over whole rows and then whole columns in memory order.
#pragma once

#include <vector>

#include "filters/gaussian_coefficients.h"
#include "test_picture.h"

// The recursion written out for one line, one channel.
inline std::vector<float> FilterLine(const GaussianCoefficients& k, const std::vector<float>& x) {
  const size_t n = x.size();
  std::vector<float> causal(n), out(n);
  float xp = x[0], yp = k.left_edge * x[0], yb = yp;
  for (size_t i = 0; i < n; ++i) {
    causal[i] = k.a0 * x[i] + k.a1 * xp - k.b1 * yp - k.b2 * yb;
    xp = x[i];
    yb = yp;
    yp = causal[i];
  }
  float xn = x[n - 1], xa = xn, yn = k.right_edge * x[n - 1], ya = yn;
  for (size_t i = n; i-- > 0;) {
    const float z = k.a2 * xn + k.a3 * xa - k.b1 * yn - k.b2 * ya;
    xa = xn;
    xn = x[i];
    ya = yn;
    yn = z;
    out[i] = causal[i] + z;
  }
  return out;
}

// Rows and columns in memory order, each channel on its own.
inline TestPicture ReferenceBlur(const TestPicture& in, float sigma) {
  const GaussianCoefficients k = ComputeGaussianCoefficients(sigma);
  TestPicture out = in;
  const int w = in.width, h = in.height;
  auto byte = [&](int x, int memory_row, int c) { return in.bytes[static_cast<size_t>(memory_row) * in.stride + x * 4 + c]; };
  for (int c = 0; c < 3; ++c) {
    std::vector<std::vector<float>> rows(h);
    for (int r = 0; r < h; ++r) {
      std::vector<float> line(w);
      for (int x = 0; x < w; ++x) line[x] = byte(x, r, c);
      rows[r] = FilterLine(k, line);
    }
    for (int x = 0; x < w; ++x) {
      std::vector<float> column(h);
      for (int r = 0; r < h; ++r) column[r] = rows[r][x];
      column = FilterLine(k, column);
      for (int r = 0; r < h; ++r) {
        out.bytes[static_cast<size_t>(r) * out.stride + x * 4 + c] = static_cast<uint8_t>(static_cast<int>(column[r]));
      }
    }
  }
  return out;
}
