#include "filters/gaussian_blur.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "filters/gaussian_coefficients.h"
#include "filters/pixel_lanes.h"
#include "filters/work_memory.h"

namespace {

// Lines filtered side by side so that the recursion's latency overlaps: rows in the
// horizontal pass, columns (adjacent in memory) in the vertical one.
constexpr int kRowLanes = 4;
constexpr int kColumnLanes = 4;

using Slot = __m128;  // one pixel's four channels as floats

struct Picture {
  int width;
  int height;
  ptrdiff_t stride;  // bytes
};

template <typename Lanes>
struct Coefficients {
  using Vec = typename Lanes::Vec;
  explicit Coefficients(const GaussianCoefficients& c)
      : a0(Lanes::Splat(c.a0)), a1(Lanes::Splat(c.a1)), a2(Lanes::Splat(c.a2)), a3(Lanes::Splat(c.a3)),
        b1(Lanes::Splat(c.b1)), b2(Lanes::Splat(c.b2)), left_edge(Lanes::Splat(c.left_edge)),
        right_edge(Lanes::Splat(c.right_edge)) {}
  Vec a0, a1, a2, a3, b1, b2, left_edge, right_edge;
};

// The causal recursion c(i) = a0 x(i) + a1 x(i-1) - b1 c(i-1) - b2 c(i-2), started as if
// x(0) extended to the left for ever.
template <typename Lanes>
struct CausalFilter {
  using Vec = typename Lanes::Vec;
  Vec xp, yp, yb;

  void Start(const Coefficients<Lanes>& k, Vec first) {
    xp = first;
    yp = yb = Lanes::Mul(k.left_edge, first);
  }
  Vec Step(const Coefficients<Lanes>& k, Vec x) {
    Vec c = Lanes::Sub(Lanes::Sub(Lanes::Add(Lanes::Mul(k.a0, x), Lanes::Mul(k.a1, xp)), Lanes::Mul(k.b1, yp)),
                       Lanes::Mul(k.b2, yb));
    xp = x;
    yb = yp;
    yp = c;
    return c;
  }
};

// The anti-causal recursion z(i) = a2 x(i+1) + a3 x(i+2) - b1 z(i+1) - b2 z(i+2), run from
// the last element backwards and started as if that element extended for ever.
template <typename Lanes>
struct AntiCausalFilter {
  using Vec = typename Lanes::Vec;
  Vec xn, xa, yn, ya;

  void Start(const Coefficients<Lanes>& k, Vec last) {
    xn = xa = last;
    yn = ya = Lanes::Mul(k.right_edge, last);
  }
  Vec Step(const Coefficients<Lanes>& k, Vec x) {
    Vec z = Lanes::Sub(Lanes::Sub(Lanes::Add(Lanes::Mul(k.a2, xn), Lanes::Mul(k.a3, xa)), Lanes::Mul(k.b1, yn)),
                       Lanes::Mul(k.b2, ya));
    xa = xn;
    xn = x;
    ya = yn;
    yn = z;
    return z;
  }
};

// Filters `Count` rows starting at memory row `first_row` of the source into the plane.
template <typename Lanes, int Count>
void FilterRows(const Coefficients<Lanes>& k, const Picture& picture, const uint8_t* source, int first_row,
                Slot* plane, Slot* line) {
  const int width = picture.width;
  const uint8_t* rows[Count];
  Slot* out[Count];
  for (int g = 0; g < Count; ++g) {
    rows[g] = source + picture.stride * (first_row + g);
    out[g] = plane + static_cast<ptrdiff_t>(width) * (first_row + g);
  }

  CausalFilter<Lanes> forward[Count];
  for (int g = 0; g < Count; ++g) forward[g].Start(k, Lanes::LoadPixel(rows[g]));
  for (int i = 0; i < width; ++i) {
    for (int g = 0; g < Count; ++g) {
      Lanes::Store(&line[i * Count + g], forward[g].Step(k, Lanes::LoadPixel(rows[g] + 4 * i)));
    }
  }

  AntiCausalFilter<Lanes> backward[Count];
  for (int g = 0; g < Count; ++g) backward[g].Start(k, Lanes::LoadPixel(rows[g] + 4 * (width - 1)));
  for (int i = width - 1; i >= 0; --i) {
    for (int g = 0; g < Count; ++g) {
      typename Lanes::Vec z = backward[g].Step(k, Lanes::LoadPixel(rows[g] + 4 * i));
      Lanes::Store(&out[g][i], Lanes::Add(Lanes::Load(&line[i * Count + g]), z));
    }
  }
}

// Filters `Count` columns starting at `first_column` of the plane into the destination.
template <typename Lanes, int Count>
void FilterColumns(const Coefficients<Lanes>& k, const Picture& picture, const Slot* plane, int first_column,
                   uint8_t* destination, Slot* line) {
  const ptrdiff_t width = picture.width;
  const int height = picture.height;
  const Slot* column = plane + first_column;

  CausalFilter<Lanes> forward[Count];
  for (int g = 0; g < Count; ++g) forward[g].Start(k, Lanes::Load(&column[g]));
  for (int r = 0; r < height; ++r) {
    const Slot* row = column + width * r;
    for (int g = 0; g < Count; ++g) Lanes::Store(&line[r * Count + g], forward[g].Step(k, Lanes::Load(&row[g])));
  }

  AntiCausalFilter<Lanes> backward[Count];
  const Slot* last_row = column + width * (height - 1);
  for (int g = 0; g < Count; ++g) backward[g].Start(k, Lanes::Load(&last_row[g]));
  for (int r = height - 1; r >= 0; --r) {
    const Slot* row = column + width * r;
    uint8_t* out = destination + picture.stride * r + 4 * first_column;
    for (int g = 0; g < Count; ++g) {
      typename Lanes::Vec z = backward[g].Step(k, Lanes::Load(&row[g]));
      Lanes::StoreColour(out + 4 * g, Lanes::Add(Lanes::Load(&line[r * Count + g]), z));
    }
  }
}

// Calls `Body<n>` for the largest n <= Lanes that fits `left`; returns n.
template <int Lanes, typename Body>
int WithLaneCount(int left, Body&& body) {
  if constexpr (Lanes == 1) {
    body(std::integral_constant<int, 1>{});
    return 1;
  } else {
    if (left >= Lanes) {
      body(std::integral_constant<int, Lanes>{});
      return Lanes;
    }
    return WithLaneCount<Lanes - 1>(left, std::forward<Body>(body));
  }
}

template <typename Lanes>
void Blur(const GaussianCoefficients& coefficients, const Picture& picture, const uint8_t* source,
          uint8_t* destination, Slot* plane, Slot* line) {
  const Coefficients<Lanes> k(coefficients);
  for (int r = 0; r < picture.height;) {
    r += WithLaneCount<kRowLanes>(picture.height - r, [&](auto count) {
      FilterRows<Lanes, decltype(count)::value>(k, picture, source, r, plane, line);
    });
  }
  for (int x = 0; x < picture.width;) {
    x += WithLaneCount<kColumnLanes>(picture.width - x, [&](auto count) {
      FilterColumns<Lanes, decltype(count)::value>(k, picture, plane, x, destination, line);
    });
  }
}

// Exactly these bytes, whatever mode the runtime's stdout translates newlines in.
void PrintAllocationFailure() {
  std::fflush(stdout);
  const int fd = _fileno(stdout);
  const int previous_mode = fd >= 0 ? _setmode(fd, _O_BINARY) : -1;
  std::fputs("memory alloc error\r\n", stdout);
  std::fflush(stdout);
  if (previous_mode != -1) _setmode(fd, previous_mode);
}

}  // namespace

bool GaussianBlur(bool packed, int width, int height, int row_stride, float sigma, const uint8_t* source,
                  uint8_t* destination) {
  if (!source || !destination || width < 1 || height < 1) return false;
  if (row_stride < 0 || static_cast<int64_t>(row_stride) < static_cast<int64_t>(width) * 4) return false;
  if (static_cast<int64_t>(width) * height < 16 || width <= 1 || height <= 1) return true;

  const Picture picture{width, height, row_stride};
  const uint64_t line_slots =
      std::max(static_cast<uint64_t>(width) * kRowLanes, static_cast<uint64_t>(height) * kColumnLanes);
  WorkBuffer line = WorkBuffer::Allocate(line_slots * sizeof(Slot));
  if (!line) return false;
  WorkBuffer plane = WorkBuffer::Allocate(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(Slot));
  if (!plane) {
    PrintAllocationFailure();
    return false;
  }

  const GaussianCoefficients coefficients = ComputeGaussianCoefficients(sigma);
  if (packed) {
    Blur<PackedLanes>(coefficients, picture, source, destination, plane.As<Slot>(), line.As<Slot>());
  } else {
    Blur<ChannelLanes>(coefficients, picture, source, destination, plane.As<Slot>(), line.As<Slot>());
  }
  return true;
}
