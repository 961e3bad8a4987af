#include "filters/mosaic.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace {

// Byte offset of pixel (x, y), y counted from the top, in a bottom-up picture.
ptrdiff_t PixelOffset(int width, int height, int x, int y) {
  return static_cast<ptrdiff_t>((static_cast<int64_t>(height - 1 - y) * width + x) * 4);
}

uint32_t PackColour(const uint8_t colour[3]) {
  return colour[0] | (colour[1] << 8) | (colour[2] << 16);  // alpha 0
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

// floor(sum / count) by a multiplication: exact while sum < 2^32 / count, which holds for a
// block's sums of at most 4103 samples of up to 255 each; a larger count divides, and a
// count of 1 needs no division.
class ExactDivider {
 public:
  explicit ExactDivider(uint64_t count)
      : count_(count), magic_(count >= 2 && count <= 4103 ? static_cast<uint32_t>((uint64_t{1} << 32) / count + 1) : 0) {}
  uint64_t count() const { return count_; }

  // The blue, green and red means of the 32-bit sums in lanes 0, 1 and 2 of `sums`, as a
  // pixel with alpha 0.
  uint32_t MeanColour(__m128i sums) const {
    if (magic_) {
      const __m128i magic = _mm_set1_epi32(static_cast<int>(magic_));
      const __m128i even = _mm_srli_epi64(_mm_mul_epu32(sums, magic), 32);                     // lanes 0, 2
      const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(sums, 32), magic), 32);  // lanes 1, 3
      const uint32_t blue = static_cast<uint32_t>(_mm_cvtsi128_si32(even));
      const uint32_t green = static_cast<uint32_t>(_mm_cvtsi128_si32(odd));
      const uint32_t red = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(even, 8)));
      return blue | (green << 8) | (red << 16);
    }
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums);
    const uint8_t colour[3] = {Mean(lanes[0]), Mean(lanes[1]), Mean(lanes[2])};
    return PackColour(colour);
  }

 private:
  uint8_t Mean(uint64_t sum) const { return static_cast<uint8_t>(sum / count_); }

  uint64_t count_;
  uint32_t magic_;
};

// One row of blocks of the grid: the sums, per column, of its sampled rows' bytes, and the
// colours it paints. Column sums are 32-bit: block rows of up to kMaxSampledRows sampled rows.
class BlockRow {
 public:
  static constexpr uint64_t kMaxSampledRows = uint64_t{1} << 24;  // of 255 each

  BlockRow(int width, int height, int left, int right, int step)
      : width_(width), height_(height), left_(left), columns_(right - left + 1), step_(step),
        column_sums_(static_cast<size_t>(columns_) * 4), colours_(static_cast<size_t>(columns_)) {}

  // The block row covering picture rows top .. top + rows - 1 is sampled from its bottom row
  // up, every step-th row.
  void SumColumns(const uint8_t* pixels, int top, int rows) {
    const uint8_t* sampled[kMaxRowsAtOnce];
    int count = 0;
    bool first = true;
    for (int j = 0; j < rows; j += step_) {
      sampled[count++] = pixels + PixelOffset(width_, height_, left_, top + rows - 1 - j);
      if (count == kMaxRowsAtOnce || j + step_ >= rows) {
        AddRows(sampled, count, first);
        first = false;
        count = 0;
      }
    }
  }

  // The truncated means of the sampled columns x, x + step, ... below x + columns (Step is
  // the row's step, known to the compiler), as a pixel with alpha 0.
  template <int Step>
  uint32_t BlockMean(int x, int columns, const ExactDivider& divider) const {
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < columns; i += Step) {
      sum = _mm_add_epi32(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&column_sums_[ColumnIndex(x + i)])));
    }
    return divider.MeanColour(sum);
  }

  void SetColour(int x, int columns, uint32_t colour) {
    uint32_t* out = colours_.data() + (x - left_);
    for (int i = 0; i < columns; ++i) out[i] = colour;
  }

  // Paints the block row's picture rows with the colours set.
  void Paint(uint8_t* pixels, int top, int rows) const {
    for (int y = top; y < top + rows; ++y) {
      std::memcpy(pixels + PixelOffset(width_, height_, left_, y), colours_.data(), colours_.size() * 4);
    }
  }

 private:
  static constexpr int kMaxRowsAtOnce = 16;  // 16-bit sums of 255 each

  size_t ColumnIndex(int x) const { return static_cast<size_t>(x - left_) * 4; }

  // column_sums_ (= or +=) the bytes of `count` rows, sixteen bytes at a time.
  void AddRows(const uint8_t* const* rows, int count, bool first) {
    const __m128i zero = _mm_setzero_si128();
    const int bytes = columns_ * 4;
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
      __m128i low = zero, high = zero;  // sixteen 16-bit sums: up to 16 rows of 255
      for (int j = 0; j < count; ++j) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + b));
        low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
        high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
      }
      const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
      for (int w = 0; w < 4; ++w) {
        __m128i* sum = reinterpret_cast<__m128i*>(&column_sums_[b + 4 * w]);
        _mm_storeu_si128(sum, first ? words[w] : _mm_add_epi32(_mm_loadu_si128(sum), words[w]));
      }
    }
    for (; b < bytes; ++b) {
      uint32_t sum = first ? 0 : column_sums_[b];
      for (int j = 0; j < count; ++j) sum += rows[j][b];
      column_sums_[b] = sum;
    }
  }

  const int width_, height_, left_, columns_, step_;
  std::vector<uint32_t> column_sums_;  // blue, green, red, alpha of each column
  std::vector<uint32_t> colours_;      // the painted value of each column
};

// Paints the grid's blocks inside the (clamped) rectangle, each with its sampled pixels'
// mean, or with the random variant's colour when `random_average` is given.
template <int Step>
void PaintBlockRows(BlockRow& block_row, uint8_t* pixels, int width, int height, int left, int top, int right,
                    int bottom, int block_width, int block_height, const uint8_t* random_average) {
  const int first_columns = std::min(right - left + 1, block_width - left % block_width);
  for (int y = top; y <= bottom;) {
    const int rows = std::min(bottom + 1 - y, block_height - y % block_height);
    const uint64_t sampled_rows = (rows + Step - 1) / Step;
    const ExactDivider full_block(sampled_rows * ((block_width + Step - 1) / Step));
    // Blocks too tall for the column sums are averaged one by one.
    const bool by_columns = !random_average && sampled_rows <= BlockRow::kMaxSampledRows;
    if (by_columns) block_row.SumColumns(pixels, y, rows);
    // Only the first and the last block of a row can be narrower than a block.
    for (int x = left, columns = first_columns; x <= right;
         x += columns, columns = std::min(right - x + 1, block_width)) {
      uint32_t colour;
      if (by_columns) {
        colour = block_row.BlockMean<Step>(
            x, columns, columns == block_width ? full_block : ExactDivider(sampled_rows * ((columns + Step - 1) / Step)));
      } else {
        const int64_t index = x + static_cast<int64_t>(height - y - rows) * width;  // its bottom-left pixel
        uint8_t bytes[3] = {0, 0, 0};
        if (random_average) {
          RandomBlockColour(random_average, index, bytes);
        } else {
          BlockAverage(bytes, width, columns, rows, pixels + static_cast<ptrdiff_t>(index) * 4, Step);
        }
        colour = PackColour(bytes);
      }
      block_row.SetColour(x, columns, colour);
    }
    block_row.Paint(pixels, y, rows);
    y += rows;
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
    BlockAverage(average, width, right - left + 1, bottom - top + 1, pixels + PixelOffset(width, height, left, bottom),
                 step);
  }

  BlockRow block_row(width, height, left, right, step);
  if (step == 2) {
    PaintBlockRows<2>(block_row, pixels, width, height, left, top, right, bottom, block_width, block_height,
                      random ? average : nullptr);
  } else {
    PaintBlockRows<1>(block_row, pixels, width, height, left, top, right, bottom, block_width, block_height,
                      random ? average : nullptr);
  }
  return true;
}
