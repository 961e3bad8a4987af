// A 32-bit test picture laid out as the capture's DIBs are (bytes blue, green, red, alpha;
// rows bottom-up), with optional padding after each row.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

struct TestPicture {
  TestPicture(int w, int h, int padding_bytes = 0)
      : width(w), height(h), stride(w * 4 + padding_bytes), bytes(static_cast<size_t>(stride) * h, 0) {}

  // Pixel (x, y) with y counted from the top of the picture.
  uint8_t* At(int x, int y) { return bytes.data() + static_cast<size_t>(height - 1 - y) * stride + x * 4; }
  const uint8_t* At(int x, int y) const {
    return bytes.data() + static_cast<size_t>(height - 1 - y) * stride + x * 4;
  }
  void Set(int x, int y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha = 255) {
    uint8_t* p = At(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = alpha;
  }
  void FillRandom(uint32_t seed) {
    std::mt19937 generator(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  }
  void Fill(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, blue, green, red, alpha);
  }

  int width;
  int height;
  int stride;
  std::vector<uint8_t> bytes;
};
