// The arithmetic of the Gaussian filter on pixels held as four floats (blue, green, red,
// alpha), in implementations that apply the same operations in the same order and so give the
// same results: PackedLanes computes one pixel's channels together in an SSE2 register,
// ChannelLanes one channel after another. A lanes type handles kSlots pixels at once: from
// kSlots rows in the row pass, side by side in the column pass. Internal to the filters.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

using Slot = __m128;  // one pixel's four channels as floats

struct PackedLanes {
  using Vec = __m128;
  static constexpr int kSlots = 1;

  static Vec Splat(float value) { return _mm_set1_ps(value); }
  static Vec Add(Vec a, Vec b) { return _mm_add_ps(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_ps(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
  static Vec Load(const Slot* from) { return *from; }
  static void Store(Slot* to, Vec value) { *to = value; }

  // One pixel as floats.
  static Vec LoadPixel(const uint8_t* pixel) {
    uint32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(wide, zero));
  }
  // kSlots pixels from `byte_offset` on in each of kSlots rows, as floats: pixel j of row s
  // to out[j x stride + s].
  static void LoadInterleaved(const uint8_t* const* rows, ptrdiff_t byte_offset, Slot* out, ptrdiff_t) {
    *out = LoadPixel(rows[0] + byte_offset);
  }
  // Slot s of the vector to rows[s][index].
  static void StoreSlots(Slot* const* rows, ptrdiff_t index, Vec value) { rows[0][index] = value; }

  // Blue, green and red truncated toward zero, their low eight bits stored; alpha is kept.
  static void StoreColours(uint8_t* pixel, Vec value) {
    __m128i whole = _mm_and_si128(_mm_cvttps_epi32(value), _mm_set1_epi32(0xFF));
    whole = _mm_packs_epi32(whole, whole);
    whole = _mm_packus_epi16(whole, whole);
    uint32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    bytes = (bytes & 0xFF000000u) | (static_cast<uint32_t>(_mm_cvtsi128_si32(whole)) & 0x00FFFFFFu);
    std::memcpy(pixel, &bytes, 4);
  }
  static void StoreFirstColour(uint8_t* pixel, Vec value) { StoreColours(pixel, value); }
};

struct ChannelLanes {
  struct Vec {
    float channel[4];
  };
  static constexpr int kSlots = 1;

  static Vec Splat(float value) { return Vec{{value, value, value, value}}; }
  static Vec Add(Vec a, Vec b) {
    for (int c = 0; c < 4; ++c) a.channel[c] = a.channel[c] + b.channel[c];
    return a;
  }
  static Vec Sub(Vec a, Vec b) {
    for (int c = 0; c < 4; ++c) a.channel[c] = a.channel[c] - b.channel[c];
    return a;
  }
  static Vec Mul(Vec a, Vec b) {
    for (int c = 0; c < 4; ++c) a.channel[c] = a.channel[c] * b.channel[c];
    return a;
  }
  static Vec Load(const Slot* from) {
    Vec value;
    std::memcpy(&value, from, sizeof(value));
    return value;
  }
  static void Store(Slot* to, Vec value) { std::memcpy(to, &value, sizeof(value)); }

  static void LoadInterleaved(const uint8_t* const* rows, ptrdiff_t byte_offset, Slot* out, ptrdiff_t) {
    const uint8_t* pixel = rows[0] + byte_offset;
    Store(out, Vec{{static_cast<float>(pixel[0]), static_cast<float>(pixel[1]), static_cast<float>(pixel[2]),
                    static_cast<float>(pixel[3])}});
  }
  static void StoreSlots(Slot* const* rows, ptrdiff_t index, Vec value) { Store(&rows[0][index], value); }

  static void StoreColours(uint8_t* pixel, Vec value) {
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(static_cast<int32_t>(value.channel[c]));
  }
  static void StoreFirstColour(uint8_t* pixel, Vec value) { StoreColours(pixel, value); }
};
