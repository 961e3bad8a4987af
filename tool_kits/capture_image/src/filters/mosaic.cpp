#include "filters/mosaic.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Byte offset of pixel (x, y), y counted from the top, in a bottom-up picture.
ptrdiff_t PixelOffset(int width, int height, int x, int y) {
  return static_cast<ptrdiff_t>((static_cast<int64_t>(height - 1 - y) * width + x) * 4);
}

// The random variant's colour for the block whose bottom-left pixel has index `index`
// (counted from the start of the buffer). The runtime generator is seeded by the index, so a
// block keeps its colour from one rebuild to the next.
void RandomBlockColour(const uint8_t average[3], int64_t index, uint8_t out[3]) {
  std::srand(static_cast<unsigned>(index));  // the index modulo 2^32, as a 32-bit build has it
  if (std::rand() % 256 > 127) std::srand(static_cast<unsigned>(std::rand()));
  for (int c = 0; c < 3; ++c) {
    const double mix = (3.0 * average[c] + static_cast<double>(std::rand()) * 85.0 / 32767.0) * 0.25;
    out[c] = static_cast<uint8_t>(static_cast<int>(mix));
  }
}

void FillBlock(uint8_t* first_pixel, int width, int block_width, int block_height, const uint8_t colour[3]) {
  const uint32_t value = colour[0] | (colour[1] << 8) | (colour[2] << 16);  // alpha 0
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * 4;
  for (int row = 0; row < block_height; ++row) {
    uint8_t* pixel = first_pixel + row_bytes * row;
    for (int i = 0; i < block_width; ++i) std::memcpy(pixel + 4 * i, &value, 4);
  }
}

}  // namespace

bool BlockAverage(uint8_t out[3], int width, int block_width, int block_height, const uint8_t* first_pixel,
                  int step) {
  if (!out || !first_pixel || block_width < 1 || block_height < 1 || step < 1) return false;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * 4;
  uint64_t sum[3] = {0, 0, 0};
  uint64_t count = 0;
  for (int row = 0; row < block_height; row += step) {
    const uint8_t* pixel = first_pixel + row_bytes * row;
    for (int i = 0; i < block_width; i += step) {
      const uint8_t* p = pixel + 4 * static_cast<ptrdiff_t>(i);
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
      ++count;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / count);
  return true;
}

bool ApplyMosaic(int width, int height, int left, int top, int right, int bottom, uint8_t* pixels, int block_width,
                 int block_height, bool random) {
  if (!pixels || width < 1 || height < 1 || block_width < 1 || block_height < 1) return false;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width - 1);
  bottom = std::min(bottom, height - 1);
  if (left > right || top > bottom) return false;

  const int step = static_cast<int64_t>(block_width) + block_height > 20 ? 2 : 1;
  uint8_t average[3] = {0, 0, 0};
  if (random) {
    BlockAverage(average, width, right - left + 1, bottom - top + 1,
                 pixels + PixelOffset(width, height, left, bottom), step);
  }

  for (int y = top; y <= bottom;) {
    const int rows = std::min(bottom + 1 - y, block_height - y % block_height);
    for (int x = left; x <= right;) {
      const int columns = std::min(right - x + 1, block_width - x % block_width);
      const int64_t index = x + static_cast<int64_t>(height - y - rows) * width;
      uint8_t* block = pixels + static_cast<ptrdiff_t>(index) * 4;
      uint8_t colour[3] = {0, 0, 0};
      if (random) {
        RandomBlockColour(average, index, colour);
      } else {
        BlockAverage(colour, width, columns, rows, block, step);
      }
      FillBlock(block, width, columns, rows, colour);
      x += columns;
    }
    y += rows;
  }
  return true;
}
