// The row and column operations of the recursive Gaussian filter for one lanes type, with
// internal linkage so that each translation unit (one of them compiled for AVX2) keeps its own
// copies; nothing here instantiates a template of the standard library, whose copies are
// shared between translation units. Include after pixel_lanes.h and the lanes type's header.
// Internal to the filters.
#pragma once

#include "filters/recursive_blur.h"

namespace {

template <typename Lanes>
struct LaneCoefficients {
  using Vec = typename Lanes::Vec;
  explicit LaneCoefficients(const GaussianCoefficients& c)
      : a0(Lanes::Splat(c.a0)), a1(Lanes::Splat(c.a1)), a2(Lanes::Splat(c.a2)), a3(Lanes::Splat(c.a3)),
        b1(Lanes::Splat(c.b1)), b2(Lanes::Splat(c.b2)), left_edge(Lanes::Splat(c.left_edge)),
        right_edge(Lanes::Splat(c.right_edge)) {}
  Vec a0, a1, a2, a3, b1, b2, left_edge, right_edge;

  // c(i) = a0 x(i) + a1 x(i-1) - b1 c(i-1) - b2 c(i-2)
  Vec Causal(Vec x, Vec x_prev, Vec c1, Vec c2) const {
    return Lanes::Sub(Lanes::Sub(Lanes::Add(Lanes::Mul(a0, x), Lanes::Mul(a1, x_prev)), Lanes::Mul(b1, c1)),
                      Lanes::Mul(b2, c2));
  }
  // z(i) = a2 x(i+1) + a3 x(i+2) - b1 z(i+1) - b2 z(i+2)
  Vec AntiCausal(Vec x_next, Vec x_after, Vec z1, Vec z2) const {
    return Lanes::Sub(Lanes::Sub(Lanes::Add(Lanes::Mul(a2, x_next), Lanes::Mul(a3, x_after)), Lanes::Mul(b1, z1)),
                      Lanes::Mul(b2, z2));
  }
};

// The row pass over one group of 4 x kSlots rows, whose recursions run side by side so that
// their latencies overlap. The group's pixels are first converted into a buffer that holds
// pixel i of all its rows together, so that one vector load gives pixel i of kSlots rows;
// each vector's recursion state stays in registers.
template <typename Lanes>
class RowGroupFilter {
 public:
  using Vec = typename Lanes::Vec;
  static constexpr int kSlots = Lanes::kSlots;
  static constexpr int kVectors = 4;
  static constexpr int kRows = kVectors * kSlots;

  RowGroupFilter(const GaussianCoefficients& coefficients, const BlurPicture& picture, Slot* line)
      : k_(coefficients), picture_(picture), width_(picture.width) {
    x_ = line;                                                   // x(-1) .. x(width + 1)
    c_ = x_ + static_cast<ptrdiff_t>(width_ + 3) * kRows;        // the causal results
    sink_ = c_ + static_cast<ptrdiff_t>(width_) * kRows;         // rows beyond the picture's
  }

  static uint64_t LineSlots(int width) { return (2 * static_cast<uint64_t>(width) + 3) * kRows + width; }

  // Rows first_row .. first_row + count - 1 (count <= kRows) into `out`.
  void Filter(int first_row, int count, Slot* const* out) {
    const uint8_t* rows[kRows];
    Slot* outs[kRows];
    for (int g = 0; g < kRows; ++g) {
      // A short group repeats its last row and drops the results.
      rows[g] = picture_.source + picture_.stride * (first_row + (g < count ? g : count - 1));
      outs[g] = g < count ? out[g] : sink_;
    }
    ConvertPixels(rows);
    CausalRecursion();
    AntiCausalRecursion(outs);
  }

 private:
  // Pixel i of the group's row g: i from -1 to width + 1.
  Slot* X(int i, int g) const { return x_ + static_cast<ptrdiff_t>(i + 1) * kRows + g; }
  Slot* C(int i, int g) const { return c_ + static_cast<ptrdiff_t>(i) * kRows + g; }

  void ConvertPixels(const uint8_t* const* rows) {
    for (int g = 0; g < kRows; g += kSlots) {
      int i = 0;
      for (; i + kSlots <= width_; i += kSlots) Lanes::LoadInterleaved(rows + g, 4 * static_cast<ptrdiff_t>(i), X(i, g), kRows);
      for (; i < width_; ++i) {
        for (int s = 0; s < kSlots; ++s) PackedLanes::Store(X(i, g + s), PackedLanes::LoadPixel(rows[g + s] + 4 * static_cast<ptrdiff_t>(i)));
      }
    }
    // Beyond the edges the edge pixels go on.
    for (int g = 0; g < kRows; ++g) {
      *X(-1, g) = *X(0, g);
      *X(width_, g) = *X(width_ + 1, g) = *X(width_ - 1, g);
    }
  }

  // c(i) = a0 x(i) + a1 x(i-1) - b1 c(i-1) - b2 c(i-2), from c(-1) = c(-2) = left x(0).
  void CausalRecursion() {
    const LaneCoefficients<Lanes> k(k_);
    Vec yp[kVectors], yb[kVectors];
    for (int v = 0; v < kVectors; ++v) yp[v] = yb[v] = Lanes::Mul(k.left_edge, Lanes::Load(X(0, v * kSlots)));
    for (int i = 0; i < width_; ++i) {
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        const int g = v * kSlots;
        const Vec c = k.Causal(Lanes::Load(X(i, g)), Lanes::Load(X(i - 1, g)), yp[v], yb[v]);
        Lanes::Store(C(i, g), c);
        yb[v] = yp[v];
        yp[v] = c;
      }
    }
  }

  // z(i) = a2 x(i+1) + a3 x(i+2) - b1 z(i+1) - b2 z(i+2), from z(w) = z(w+1) = right x(w-1);
  // the row's result is c(i) + z(i).
  void AntiCausalRecursion(Slot* const* outs) {
    const LaneCoefficients<Lanes> k(k_);
    Vec yn[kVectors], ya[kVectors];
    for (int v = 0; v < kVectors; ++v) yn[v] = ya[v] = Lanes::Mul(k.right_edge, Lanes::Load(X(width_ - 1, v * kSlots)));
    for (int i = width_ - 1; i >= 0; --i) {
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) {
        const int g = v * kSlots;
        const Vec z = k.AntiCausal(Lanes::Load(X(i + 1, g)), Lanes::Load(X(i + 2, g)), yn[v], ya[v]);
        ya[v] = yn[v];
        yn[v] = z;
        Lanes::StoreSlots(outs + g, i, Lanes::Add(Lanes::Load(C(i, g)), z));
      }
    }
  }

  const GaussianCoefficients& k_;
  const BlurPicture& picture_;
  const int width_;
  Slot* x_;
  Slot* c_;
  Slot* sink_;
};

template <typename Lanes>
void FilterRows(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int count,
                Slot* const* out, Slot* line) {
  RowGroupFilter<Lanes> filter(k, picture, line);
  for (int done = 0; done < count; done += RowGroupFilter<Lanes>::kRows) {
    const int left = count - done;
    filter.Filter(first_row + done, left < RowGroupFilter<Lanes>::kRows ? left : RowGroupFilter<Lanes>::kRows, out + done);
  }
}

template <typename Lanes>
void CausalRow(const GaussianCoefficients& coefficients, const Slot* h, const Slot* h_prev, const Slot* c1,
               const Slot* c2, Slot* c, int row_slots) {
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < row_slots; x += Lanes::kSlots) {
    Lanes::Store(&c[x], k.Causal(Lanes::Load(&h[x]), Lanes::Load(&h_prev[x]), Lanes::Load(&c1[x]),
                                 Lanes::Load(&c2[x])));
  }
}

template <typename Lanes>
void AntiCausalRow(const GaussianCoefficients& coefficients, const Slot* x_next, const Slot* x_after,
                   const Slot* z_next, const Slot* z_after, Slot* z, int row_slots) {
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < row_slots; x += Lanes::kSlots) {
    Lanes::Store(&z[x], k.AntiCausal(Lanes::Load(&x_next[x]), Lanes::Load(&x_after[x]), Lanes::Load(&z_next[x]),
                                     Lanes::Load(&z_after[x])));
  }
}

template <typename Lanes>
void CausalOutputRow(const GaussianCoefficients& coefficients, const Slot* h, const Slot* h_prev, const Slot* c1,
                     const Slot* c2, Slot* c, const Slot* z, uint8_t* out, int width, int row_slots) {
  using Vec = typename Lanes::Vec;
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < row_slots; x += Lanes::kSlots) {
    const Vec causal =
        k.Causal(Lanes::Load(&h[x]), Lanes::Load(&h_prev[x]), Lanes::Load(&c1[x]), Lanes::Load(&c2[x]));
    Lanes::Store(&c[x], causal);
    const Vec sum = Lanes::Add(causal, Lanes::Load(&z[x]));
    if (x + Lanes::kSlots <= width) {
      Lanes::StoreColours(out + 4 * static_cast<ptrdiff_t>(x), sum);
    } else if (x < width) {
      Lanes::StoreFirstColour(out + 4 * static_cast<ptrdiff_t>(x), sum);  // the row's odd last pixel
    }
  }
}

template <typename Lanes>
void ScaleRow(float factor, const Slot* from, Slot* to, int row_slots) {
  const typename Lanes::Vec f = Lanes::Splat(factor);
  for (int x = 0; x < row_slots; x += Lanes::kSlots) Lanes::Store(&to[x], Lanes::Mul(f, Lanes::Load(&from[x])));
}

template <typename Lanes>
BlurKernels MakeKernels() {
  return BlurKernels{RowGroupFilter<Lanes>::kRows, RowGroupFilter<Lanes>::LineSlots, FilterRows<Lanes>,
                     CausalRow<Lanes>,           AntiCausalRow<Lanes>,               CausalOutputRow<Lanes>,
                     ScaleRow<Lanes>};
}

}  // namespace
