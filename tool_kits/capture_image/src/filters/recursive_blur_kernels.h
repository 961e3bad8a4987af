// The row and column operations of the recursive Gaussian filter for one lanes type, with
// internal linkage so that each translation unit (one of them compiled for AVX2) keeps its own
// copies; nothing here instantiates a template of the standard library, whose copies are
// shared between translation units. Include after pixel_lanes.h and the lanes type's header.
// Internal to the filters.
#pragma once

#include <cstring>

#include "filters/recursive_blur.h"

namespace {

// Not std::min: a standard template instantiated here would be shared with other files.
inline int Smaller(int a, int b) { return a < b ? a : b; }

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

// The row pass over a group of kRows rows: kInterleave sets of kLanes rows, a vector's lane
// for each row, so that the rows' recursions run side by side. The three channels of each set
// are independent recursions too, which hides their latency. A group beyond the picture's
// last row repeats that row and its results are dropped.
//
// The scratch `line` holds, for every column of the strip, the group's kChains vectors (set s,
// channel c at s x 3 + c): x from the column before the strip to the two after it, and c from
// the two before it to the strip's end followed by the anti-causal state's two z values. The
// anti-causal pass overwrites c(i) with z(i) once it has used it, so that each recursion
// reads its value of two steps back from memory and keeps only one in registers.
template <typename Lanes>
class RowGroupFilter {
 public:
  using Vec = typename Lanes::Vec;
  static constexpr int L = Lanes::kLanes;
  static constexpr int kInterleave = 2;
  static constexpr int kRows = L * kInterleave;
  static constexpr int kChains = 3 * kInterleave;

  RowGroupFilter(const GaussianCoefficients& coefficients, const BlurPicture& picture, int first_row)
      : k_(coefficients), width_(picture.width) {
    const int last = picture.height - 1;
    for (int r = 0; r < kRows; ++r) {
      const int row = first_row + r <= last ? first_row + r : last;
      rows_[r] = picture.source + picture.stride * row;
      // Where the next group's rows are read, so that they arrive while this group works.
      const int next = first_row + kRows + r <= last ? first_row + kRows + r : last;
      next_rows_[r] = picture.source + picture.stride * next;
    }
  }

  static uint64_t LineFloats(int strip_width) {
    return (2 * static_cast<uint64_t>(strip_width) + 7) * kChains * L;
  }

  // The causal recursion from the left edge to column count x strip_width, keeping its state
  // on entering the columns strip_width, 2 x strip_width, ... (multiples of kLanes): c(s - 1)
  // then c(s - 2), kChains vectors each.
  void CausalStates(int strip_width, int count, float* states) {
    if (count == 0) return;
    // xs[0 ..] holds x of the column before the chunk, then the chunk's columns.
    Vec xs[(L + 1) * kChains];
    Convert(0, xs, false);
    Vec c1[kChains], c2[kChains];
    for (int v = 0; v < kChains; ++v) c1[v] = c2[v] = Lanes::Mul(k_.left_edge, xs[v]);
    auto keep = [&](int edge) {
      float* state = states + 2 * kChains * L * edge;
      for (int v = 0; v < kChains; ++v) {
        Lanes::Store(state + v * L, c1[v]);
        Lanes::Store(state + (kChains + v) * L, c2[v]);
      }
    };
    const int end = count * strip_width;
    for (int chunk = 0; chunk < end; chunk += L) {
      if (chunk > 0 && chunk % strip_width == 0) keep(chunk / strip_width - 1);
      Convert(chunk, xs + kChains, true);
      for (int j = 0; j < L; ++j) {
        for (int v = 0; v < kChains; ++v) {
          const Vec c = k_.Causal(xs[(1 + j) * kChains + v], xs[j * kChains + v], c1[v], c2[v]);
          c2[v] = c1[v];
          c1[v] = c;
        }
      }
      for (int v = 0; v < kChains; ++v) xs[v] = xs[L * kChains + v];
    }
    keep(count - 1);
  }

  // Both recursions along the strip [first, first + columns) of the group's rows, their sums
  // into `out` (row r of the group to out[r], chunks of kLanes columns, a chunk's blue, green
  // and red kLanes floats each). The causal recursion starts from `causal_state` (as
  // CausalStates keeps it), or at the left edge when null; the anti-causal one from
  // `anti_causal_state` (x(e), x(e+1), z(e), z(e+1) at the strip's end e, kChains vectors
  // each), or at the right edge when null. `anti_causal_out` (which may be
  // `anti_causal_state`), when given, receives that state at the strip's start.
  void FilterStrip(int first, int columns, const float* causal_state, const float* anti_causal_state,
                   float* anti_causal_out, float* const* out, float* line) {
    float* const x = line;                                   // x(first - 1 + t) at slot t
    float* const c = line + (columns + 3) * kChains * L;     // c(first - 2 + t) at slot t
    auto at = [](float* base, int slot, int v) { return base + (slot * kChains + v) * L; };

    // A slot's size is a multiple of a vector's alignment: whole chunks are converted in place.
    const int whole_chunks = columns / L * L;
    for (int chunk = 0; chunk < whole_chunks; chunk += L) {
      Convert(first + chunk, reinterpret_cast<Vec*>(at(x, 1 + chunk, 0)), true);
    }
    if (whole_chunks < columns) {
      Vec all[L * kChains];
      Convert(first + whole_chunks, all, false);
      for (int t = 0; t < (columns - whole_chunks) * kChains; ++t) {
        Lanes::Store(at(x, 1 + whole_chunks, 0) + t * L, all[t]);
      }
    }
    if (causal_state) {
      Vec before[L * kChains];
      Convert(first - 1, before, false);
      for (int v = 0; v < kChains; ++v) {
        Lanes::Store(at(x, 0, v), before[v]);
        Lanes::Store(at(c, 1, v), Lanes::Load(causal_state + v * L));
        Lanes::Store(at(c, 0, v), Lanes::Load(causal_state + (kChains + v) * L));
      }
    } else {
      for (int v = 0; v < kChains; ++v) {
        const Vec x0 = Lanes::Load(at(x, 1, v));
        Lanes::Store(at(x, 0, v), x0);
        Lanes::Store(at(c, 0, v), Lanes::Mul(k_.left_edge, x0));
        Lanes::Store(at(c, 1, v), Lanes::Mul(k_.left_edge, x0));
      }
    }
    if (anti_causal_state) {
      for (int v = 0; v < kChains; ++v) {
        Lanes::Store(at(x, columns + 1, v), Lanes::Load(anti_causal_state + v * L));
        Lanes::Store(at(x, columns + 2, v), Lanes::Load(anti_causal_state + (kChains + v) * L));
        Lanes::Store(at(c, columns + 2, v), Lanes::Load(anti_causal_state + (2 * kChains + v) * L));
        Lanes::Store(at(c, columns + 3, v), Lanes::Load(anti_causal_state + (3 * kChains + v) * L));
      }
    } else {
      for (int v = 0; v < kChains; ++v) {
        const Vec last = Lanes::Load(at(x, columns, v));
        Lanes::Store(at(x, columns + 1, v), last);
        Lanes::Store(at(x, columns + 2, v), last);
        Lanes::Store(at(c, columns + 2, v), Lanes::Mul(k_.right_edge, last));
        Lanes::Store(at(c, columns + 3, v), Lanes::Mul(k_.right_edge, last));
      }
    }
    // c(i) = a0 x(i) + a1 x(i-1) - b1 c(i-1) - b2 c(i-2)
    Vec c1[kChains];
    for (int v = 0; v < kChains; ++v) c1[v] = Lanes::Load(at(c, 1, v));
    for (int i = 0; i < columns; ++i) {
      for (int v = 0; v < kChains; ++v) {
        const Vec value =
            k_.Causal(Lanes::Load(at(x, 1 + i, v)), Lanes::Load(at(x, i, v)), c1[v], Lanes::Load(at(c, i, v)));
        Lanes::Store(at(c, 2 + i, v), value);
        c1[v] = value;
      }
    }
    // z(i) = a2 x(i+1) + a3 x(i+2) - b1 z(i+1) - b2 z(i+2); the row's result is c(i) + z(i).
    Vec z1[kChains];
    for (int v = 0; v < kChains; ++v) z1[v] = Lanes::Load(at(c, columns + 2, v));
    for (int chunk = (columns - 1) / L * L; chunk >= 0; chunk -= L) {
      Vec sums[L * kChains];
      const int in_chunk = Smaller(L, columns - chunk);
      for (int t = in_chunk * kChains; t < L * kChains; ++t) sums[t] = Lanes::Zero();
      for (int j = in_chunk - 1; j >= 0; --j) {
        const int i = chunk + j;
        for (int v = 0; v < kChains; ++v) {
          const Vec z = k_.AntiCausal(Lanes::Load(at(x, 2 + i, v)), Lanes::Load(at(x, 3 + i, v)), z1[v],
                                      Lanes::Load(at(c, 4 + i, v)));
          sums[j * kChains + v] = Lanes::Add(Lanes::Load(at(c, 2 + i, v)), z);
          Lanes::Store(at(c, 2 + i, v), z);
          z1[v] = z;
        }
      }
      for (int set = 0; set < kInterleave; ++set) {
        float* rows[L];
        for (int l = 0; l < L; ++l) rows[l] = out[set * L + l] + 3 * chunk;
        Lanes::StoreTransposed(sums + 3 * set, kChains, rows);
      }
    }
    if (anti_causal_out) {
      for (int v = 0; v < kChains; ++v) {
        Lanes::Store(anti_causal_out + v * L, Lanes::Load(at(x, 1, v)));
        Lanes::Store(anti_causal_out + (kChains + v) * L, Lanes::Load(at(x, 2, v)));
        Lanes::Store(anti_causal_out + (2 * kChains + v) * L, Lanes::Load(at(c, 2, v)));
        Lanes::Store(anti_causal_out + (3 * kChains + v) * L, Lanes::Load(at(c, 3, v)));
      }
    }
  }

 private:
  // Pixels x .. x + kLanes - 1 of the group's rows as floats (zero beyond the row's end):
  // column j's vectors at out[j x kChains ..]. With `fetch_next`, the next group's pixels
  // there are fetched into the cache.
  void Convert(int x, Vec* out, bool fetch_next) const {
    for (int set = 0; set < kInterleave; ++set) {
      const uint8_t* const* rows = rows_ + set * L;
      if (x + L <= width_) {
        for (int l = 0; fetch_next && l < L; ++l) {
          _mm_prefetch(reinterpret_cast<const char*>(next_rows_[set * L + l] + 4 * x), _MM_HINT_T0);
        }
        Lanes::LoadColumns(rows, x, out + 3 * set, kChains);
        continue;
      }
      uint32_t square[L * L];
      LanesCommon::CopySquare(rows, x, width_ - x, L, square);
      const uint8_t* square_rows[L];
      for (int l = 0; l < L; ++l) square_rows[l] = reinterpret_cast<const uint8_t*>(square + l * L);
      Lanes::LoadColumns(square_rows, 0, out + 3 * set, kChains);
    }
  }

  const LaneCoefficients<Lanes> k_;
  const int width_;
  const uint8_t* rows_[kRows];
  const uint8_t* next_rows_[kRows];
};

template <typename Lanes>
void CausalStates(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int strip_width, int count,
                  float* states) {
  RowGroupFilter<Lanes>(k, picture, first_row).CausalStates(strip_width, count, states);
}

template <typename Lanes>
void FilterStrip(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int first, int columns,
                 const float* causal_state, const float* anti_causal_state, float* anti_causal_out, float* const* out,
                 float* line) {
  RowGroupFilter<Lanes>(k, picture, first_row)
      .FilterStrip(first, columns, causal_state, anti_causal_state, anti_causal_out, out, line);
}

template <typename Lanes>
uint64_t LineFloats(int strip_width) {
  return RowGroupFilter<Lanes>::LineFloats(strip_width);
}

template <typename Lanes>
void CausalRow(const GaussianCoefficients& coefficients, const float* h, const float* h_prev, const float* c1,
               const float* c2, float* c, int floats) {
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < floats; x += Lanes::kLanes) {
    Lanes::Store(&c[x], k.Causal(Lanes::Load(&h[x]), Lanes::Load(&h_prev[x]), Lanes::Load(&c1[x]),
                                 Lanes::Load(&c2[x])));
  }
}

template <typename Lanes>
void AntiCausalRow(const GaussianCoefficients& coefficients, const float* x_next, const float* x_after,
                   const float* z_next, const float* z_after, float* z, int floats) {
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < floats; x += Lanes::kLanes) {
    Lanes::Store(&z[x], k.AntiCausal(Lanes::Load(&x_next[x]), Lanes::Load(&x_after[x]), Lanes::Load(&z_next[x]),
                                     Lanes::Load(&z_after[x])));
  }
}

template <typename Lanes>
void CausalOutputRow(const GaussianCoefficients& coefficients, const float* h, const float* h_prev, const float* c1,
                     const float* c2, float* c, const float* z, uint8_t* out, int pixels) {
  using Vec = typename Lanes::Vec;
  constexpr int L = Lanes::kLanes;
  const LaneCoefficients<Lanes> k(coefficients);
  for (int x = 0; x < pixels; x += L) {
    Vec sum[3];
    for (int ch = 0; ch < 3; ++ch) {
      const int at = 3 * x + ch * L;
      const Vec causal =
          k.Causal(Lanes::Load(&h[at]), Lanes::Load(&h_prev[at]), Lanes::Load(&c1[at]), Lanes::Load(&c2[at]));
      Lanes::Store(&c[at], causal);
      sum[ch] = Lanes::Add(causal, Lanes::Load(&z[at]));
    }
    if (x + L <= pixels) {
      Lanes::StoreColours(out + 4 * static_cast<ptrdiff_t>(x), sum[0], sum[1], sum[2]);
    } else {
      // The row's last pixels: through a whole chunk's worth of room.
      uint8_t chunk[4 * L];
      const size_t bytes = 4 * static_cast<size_t>(pixels - x);
      std::memcpy(chunk, out + 4 * static_cast<ptrdiff_t>(x), bytes);
      Lanes::StoreColours(chunk, sum[0], sum[1], sum[2]);
      std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), chunk, bytes);
    }
  }
}

template <typename Lanes>
void ScaleRow(float factor, const float* from, float* to, int floats) {
  const typename Lanes::Vec f = Lanes::Splat(factor);
  for (int x = 0; x < floats; x += Lanes::kLanes) Lanes::Store(&to[x], Lanes::Mul(f, Lanes::Load(&from[x])));
}

template <typename Lanes>
BlurKernels MakeKernels() {
  return BlurKernels{Lanes::kLanes,       RowGroupFilter<Lanes>::kRows, LineFloats<Lanes>,      CausalStates<Lanes>,
                     FilterStrip<Lanes>,  CausalRow<Lanes>,             AntiCausalRow<Lanes>,   CausalOutputRow<Lanes>,
                     ScaleRow<Lanes>};
}

}  // namespace
