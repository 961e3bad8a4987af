// Two pixels' four channels each in one AVX2 register: the same operations as PackedLanes on
// twice the pixels. Included only by blur_kernels_avx2.cpp, the one file compiled for AVX2,
// which runs only where the processor and the system support it (HasUsableAvx2).
#pragma once

#include <immintrin.h>

#include "filters/pixel_lanes.h"

namespace {  // compiled for AVX2 in the one file that includes it: no shared copies

struct Avx2Lanes {
  using Vec = __m256;
  static constexpr int kSlots = 2;

  static Vec Splat(float value) { return _mm256_set1_ps(value); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_ps(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }
  static Vec Load(const Slot* from) { return _mm256_loadu_ps(reinterpret_cast<const float*>(from)); }
  static void Store(Slot* to, Vec value) { _mm256_storeu_ps(reinterpret_cast<float*>(to), value); }

  // Pixels j = 0, 1 of rows s = 0, 1 to out[j x stride + s].
  static void LoadInterleaved(const uint8_t* const* rows, ptrdiff_t byte_offset, Slot* out, ptrdiff_t stride) {
    const Vec first = Convert(rows[0] + byte_offset), second = Convert(rows[1] + byte_offset);
    Store(out, _mm256_permute2f128_ps(first, second, 0x20));
    Store(out + stride, _mm256_permute2f128_ps(first, second, 0x31));
  }
  static void StoreSlots(Slot* const* rows, ptrdiff_t index, Vec value) {
    rows[0][index] = _mm256_castps256_ps128(value);
    rows[1][index] = _mm256_extractf128_ps(value, 1);
  }

  static void StoreColours(uint8_t* pixels, Vec value) {
    __m256i whole = _mm256_and_si256(_mm256_cvttps_epi32(value), _mm256_set1_epi32(0xFF));
    const __m128i low = _mm256_castsi256_si128(whole), high = _mm256_extracti128_si256(whole, 1);
    __m128i bytes16 = _mm_packs_epi32(low, high);
    bytes16 = _mm_packus_epi16(bytes16, bytes16);
    uint64_t colours;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&colours), bytes16);
    uint64_t kept;
    std::memcpy(&kept, pixels, 8);
    kept = (kept & 0xFF000000FF000000ull) | (colours & 0x00FFFFFF00FFFFFFull);
    std::memcpy(pixels, &kept, 8);
  }
  static Vec Convert(const uint8_t* two_pixels) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(two_pixels));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
  }
  static void StoreFirstColour(uint8_t* pixel, Vec value) {
    PackedLanes::StoreColours(pixel, _mm256_castps256_ps128(value));
  }
};

}  // namespace
