// The arithmetic of the Gaussian filter on one pixel's four channels (blue, green, red,
// alpha as floats), in two implementations with the same order of operations and thus the
// same results: PackedLanes computes the channels together in one SSE2 register,
// ChannelLanes one channel after another. Internal to the filters.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

struct PackedLanes {
  using Vec = __m128;

  static Vec Splat(float value) { return _mm_set1_ps(value); }
  static Vec Add(Vec a, Vec b) { return _mm_add_ps(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_ps(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
  static Vec Load(const Vec* from) { return *from; }
  static void Store(Vec* to, Vec value) { *to = value; }

  static Vec LoadPixel(const uint8_t* pixel) {
    uint32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(wide, zero));
  }

  // Blue, green and red truncated toward zero, their low eight bits stored; alpha is kept.
  static void StoreColour(uint8_t* pixel, Vec value) {
    __m128i whole = _mm_and_si128(_mm_cvttps_epi32(value), _mm_set1_epi32(0xFF));
    whole = _mm_packs_epi32(whole, whole);
    whole = _mm_packus_epi16(whole, whole);
    uint32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    bytes = (bytes & 0xFF000000u) | (static_cast<uint32_t>(_mm_cvtsi128_si32(whole)) & 0x00FFFFFFu);
    std::memcpy(pixel, &bytes, 4);
  }
};

struct ChannelLanes {
  struct Vec {
    float channel[4];
  };

  static Vec Splat(float value) { return Vec{{value, value, value, value}}; }
  static Vec Add(Vec a, Vec b) { return Each(a, b, [](float x, float y) { return x + y; }); }
  static Vec Sub(Vec a, Vec b) { return Each(a, b, [](float x, float y) { return x - y; }); }
  static Vec Mul(Vec a, Vec b) { return Each(a, b, [](float x, float y) { return x * y; }); }
  // The vectors live in the same 16-byte slots as the packed ones.
  static Vec Load(const __m128* from) {
    Vec value;
    std::memcpy(&value, from, sizeof(value));
    return value;
  }
  static void Store(__m128* to, Vec value) { std::memcpy(to, &value, sizeof(value)); }

  static Vec LoadPixel(const uint8_t* pixel) {
    return Vec{{static_cast<float>(pixel[0]), static_cast<float>(pixel[1]), static_cast<float>(pixel[2]),
                static_cast<float>(pixel[3])}};
  }

  static void StoreColour(uint8_t* pixel, Vec value) {
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(static_cast<int32_t>(value.channel[c]));
  }

 private:
  template <typename Op>
  static Vec Each(Vec a, Vec b, Op op) {
    Vec out;
    for (int c = 0; c < 4; ++c) out.channel[c] = op(a.channel[c], b.channel[c]);
    return out;
  }
};
