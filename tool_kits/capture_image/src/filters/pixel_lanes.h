// The arithmetic of the Gaussian filter on one colour channel of several pixels at once, in
// implementations that apply the same single-precision operations in the same order and so
// give the same results: ChannelLanes one value at a time, Sse2Lanes four in an SSE2
// register. The row pass gives a vector's lanes to kLanes rows (pixel i of each), the column
// pass to kLanes neighbouring columns. Alpha is never written, so it is never computed.
// Internal to the filters.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Where the lanes types meet the picture: the transposition of a square of pixels into one
// vector per column and channel, and back.
struct LanesCommon {
  // Copies the pixels [x, x + count) of each of `lanes` rows into a square of lanes x lanes
  // pixels (zero beyond count), so that a short run at a row's end can be read as a whole.
  static void CopySquare(const uint8_t* const* rows, ptrdiff_t x, int count, int lanes, uint32_t* square) {
    std::memset(square, 0, sizeof(uint32_t) * lanes * lanes);
    for (int r = 0; r < lanes; ++r) std::memcpy(square + r * lanes, rows[r] + 4 * x, 4 * static_cast<size_t>(count));
  }
};

struct ChannelLanes {
  using Vec = float;
  static constexpr int kLanes = 1;

  static Vec Splat(float value) { return value; }
  static Vec Zero() { return 0.0f; }
  static Vec Add(Vec a, Vec b) { return a + b; }
  static Vec Sub(Vec a, Vec b) { return a - b; }
  static Vec Mul(Vec a, Vec b) { return a * b; }
  static Vec Load(const float* from) { return *from; }
  static void Store(float* to, Vec value) { *to = value; }

  // out[j x stride + c]: channel c (blue, green, red) of pixel x + j of the rows, as floats.
  static void LoadColumns(const uint8_t* const* rows, ptrdiff_t x, Vec* out, ptrdiff_t) {
    const uint8_t* pixel = rows[0] + 4 * x;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(pixel[c]);
  }
  // Channel c of column j (in[j x stride + c]) to rows[l] + c x kLanes + j.
  static void StoreTransposed(const Vec* in, ptrdiff_t, float* const* rows) {
    for (int c = 0; c < 3; ++c) rows[0][c] = in[c];
  }
  // Pixels x .. x + kLanes - 1 of one row from the columns' blue, green and red: truncated
  // toward zero, their low eight bits stored, alpha kept.
  static void StoreColours(uint8_t* pixels, Vec blue, Vec green, Vec red) {
    pixels[0] = static_cast<uint8_t>(static_cast<int32_t>(blue));
    pixels[1] = static_cast<uint8_t>(static_cast<int32_t>(green));
    pixels[2] = static_cast<uint8_t>(static_cast<int32_t>(red));
  }
};

struct Sse2Lanes {
  using Vec = __m128;
  static constexpr int kLanes = 4;

  static Vec Splat(float value) { return _mm_set1_ps(value); }
  static Vec Zero() { return _mm_setzero_ps(); }
  static Vec Add(Vec a, Vec b) { return _mm_add_ps(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_ps(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
  static Vec Load(const float* from) { return _mm_loadu_ps(from); }
  static void Store(float* to, Vec value) { _mm_storeu_ps(to, value); }

  static void LoadColumns(const uint8_t* const* rows, ptrdiff_t x, Vec* out, ptrdiff_t stride) {
    __m128i v[4];
    for (int r = 0; r < 4; ++r) v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + 4 * x));
    const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);
    const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);
    const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                                _mm_unpackhi_epi64(t2, t3)};
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    for (int j = 0; j < 4; ++j) {
      out[j * stride] = _mm_cvtepi32_ps(_mm_and_si128(columns[j], low_byte));
      out[j * stride + 1] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(columns[j], 8), low_byte));
      out[j * stride + 2] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(columns[j], 16), low_byte));
    }
  }
  static void StoreTransposed(const Vec* in, ptrdiff_t stride, float* const* rows) {
    for (int c = 0; c < 3; ++c) {
      __m128 r0 = in[c], r1 = in[stride + c], r2 = in[2 * stride + c], r3 = in[3 * stride + c];
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_storeu_ps(rows[0] + 4 * c, r0);
      _mm_storeu_ps(rows[1] + 4 * c, r1);
      _mm_storeu_ps(rows[2] + 4 * c, r2);
      _mm_storeu_ps(rows[3] + 4 * c, r3);
    }
  }
  static void StoreColours(uint8_t* pixels, Vec blue, Vec green, Vec red) {
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i b = _mm_and_si128(_mm_cvttps_epi32(blue), low_byte);
    const __m128i g = _mm_and_si128(_mm_cvttps_epi32(green), low_byte);
    const __m128i r = _mm_and_si128(_mm_cvttps_epi32(red), low_byte);
    const __m128i colours = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
    __m128i* out = reinterpret_cast<__m128i*>(pixels);
    const __m128i alpha = _mm_and_si128(_mm_loadu_si128(out), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm_storeu_si128(out, _mm_or_si128(alpha, colours));
  }
};
