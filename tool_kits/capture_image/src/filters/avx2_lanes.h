// Eight values of one channel in an AVX2 register: the same operations as Sse2Lanes on twice
// the pixels. Included only by blur_kernels_avx2.cpp, the one file compiled for AVX2, which
// runs only where the processor and the system support it (HasUsableAvx2).
#pragma once

#include <immintrin.h>

#include "filters/pixel_lanes.h"

namespace {  // compiled for AVX2 in the one file that includes it: no shared copies

struct Avx2Lanes {
  using Vec = __m256;
  static constexpr int kLanes = 8;

  static Vec Splat(float value) { return _mm256_set1_ps(value); }
  static Vec Zero() { return _mm256_setzero_ps(); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_ps(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }
  static Vec Load(const float* from) { return _mm256_loadu_ps(from); }
  static void Store(float* to, Vec value) { _mm256_storeu_ps(to, value); }

  static void LoadColumns(const uint8_t* const* rows, ptrdiff_t x, Vec* out, ptrdiff_t stride) {
    __m256i v[8];
    for (int r = 0; r < 8; ++r) v[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + 4 * x));
    // Within each 128-bit half: pixels 0-3 (4-7) of rows 0-3 (4-7) transposed.
    __m256i u[8];
    for (int half = 0; half < 8; half += 4) {
      const __m256i t0 = _mm256_unpacklo_epi32(v[half], v[half + 1]), t1 = _mm256_unpackhi_epi32(v[half], v[half + 1]);
      const __m256i t2 = _mm256_unpacklo_epi32(v[half + 2], v[half + 3]);
      const __m256i t3 = _mm256_unpackhi_epi32(v[half + 2], v[half + 3]);
      u[half] = _mm256_unpacklo_epi64(t0, t2);
      u[half + 1] = _mm256_unpackhi_epi64(t0, t2);
      u[half + 2] = _mm256_unpacklo_epi64(t1, t3);
      u[half + 3] = _mm256_unpackhi_epi64(t1, t3);
    }
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    for (int j = 0; j < 4; ++j) {
      const __m256i columns[2] = {_mm256_permute2x128_si256(u[j], u[j + 4], 0x20),
                                  _mm256_permute2x128_si256(u[j], u[j + 4], 0x31)};
      for (int k = 0; k < 2; ++k) {
        Vec* column = out + (j + 4 * k) * stride;
        column[0] = _mm256_cvtepi32_ps(_mm256_and_si256(columns[k], low_byte));
        column[1] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(columns[k], 8), low_byte));
        column[2] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(columns[k], 16), low_byte));
      }
    }
  }

  static void StoreTransposed(const Vec* in, ptrdiff_t stride, float* const* rows) {
    for (int c = 0; c < 3; ++c) {
      auto column = [&](int j) { return in[j * stride + c]; };
      __m256 u[8];
      for (int half = 0; half < 8; half += 4) {
        const __m256 t0 = _mm256_unpacklo_ps(column(half), column(half + 1));
        const __m256 t1 = _mm256_unpackhi_ps(column(half), column(half + 1));
        const __m256 t2 = _mm256_unpacklo_ps(column(half + 2), column(half + 3));
        const __m256 t3 = _mm256_unpackhi_ps(column(half + 2), column(half + 3));
        u[half] = _mm256_shuffle_ps(t0, t2, 0x44);
        u[half + 1] = _mm256_shuffle_ps(t0, t2, 0xEE);
        u[half + 2] = _mm256_shuffle_ps(t1, t3, 0x44);
        u[half + 3] = _mm256_shuffle_ps(t1, t3, 0xEE);
      }
      for (int j = 0; j < 4; ++j) {
        _mm256_storeu_ps(rows[j] + 8 * c, _mm256_permute2f128_ps(u[j], u[j + 4], 0x20));
        _mm256_storeu_ps(rows[j + 4] + 8 * c, _mm256_permute2f128_ps(u[j], u[j + 4], 0x31));
      }
    }
  }

  static void StoreColours(uint8_t* pixels, Vec blue, Vec green, Vec red) {
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    const __m256i b = _mm256_and_si256(_mm256_cvttps_epi32(blue), low_byte);
    const __m256i g = _mm256_and_si256(_mm256_cvttps_epi32(green), low_byte);
    const __m256i r = _mm256_and_si256(_mm256_cvttps_epi32(red), low_byte);
    const __m256i colours = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
    __m256i* out = reinterpret_cast<__m256i*>(pixels);
    const __m256i alpha =
        _mm256_and_si256(_mm256_loadu_si256(out), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm256_storeu_si256(out, _mm256_or_si256(alpha, colours));
  }
};

}  // namespace
