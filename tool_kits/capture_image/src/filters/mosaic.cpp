#include "filters/mosaic.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace {

// The rows read next are fetched into the cache, a line at a time, while the current ones
// are summed: they lie a picture row or more away, too far for the processor to foresee.
constexpr ptrdiff_t kCacheLine = 64;

// Byte offset of pixel (x, y), y counted from the top, in a bottom-up picture.
ptrdiff_t PixelOffset(int width, int height, int x, int y) {
  return static_cast<ptrdiff_t>((static_cast<int64_t>(height - 1 - y) * width + x) * 4);
}

uint32_t PackColour(const uint8_t colour[3]) {
  return colour[0] | (colour[1] << 8) | (colour[2] << 16);  // alpha 0
}

// The runtime library's rand() sequence, drawn here without a call into the runtime for
// every value; the runtime's generator is set to where this one ends (RuntimeDraws::Finish),
// so that the thread's next rand() gives what it would have given.
class RuntimeDraws {
 public:
  void Seed(uint32_t value) { state_ = value; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  void Finish() const { std::srand(state_); }

 private:
  uint32_t state_ = 1;
};

// The random variant's colour for the block whose bottom-left pixel has index `index`
// (counted from the start of the buffer). The generator is seeded by the index, so a block
// keeps its colour from one rebuild to the next.
uint32_t RandomBlockColour(const uint8_t average[3], int64_t index, RuntimeDraws& draws) {
  draws.Seed(static_cast<uint32_t>(index));  // the index modulo 2^32, as a 32-bit build has it
  if (draws.Next() % 256 > 127) draws.Seed(static_cast<uint32_t>(draws.Next()));
  uint8_t colour[3];
  for (int c = 0; c < 3; ++c) {
    const double mix = (3.0 * average[c] + static_cast<double>(draws.Next()) * 85.0 / 32767.0) * 0.25;
    colour[c] = static_cast<uint8_t>(static_cast<int>(mix));
  }
  return PackColour(colour);
}

// Sums of the blue, green and red bytes of sampled pixels, sixteen bytes at a time: the bytes
// of one channel (of the pixels the step samples) are kept by a mask and added up by SAD into
// 64-bit lanes, so the sums never overflow.
class ChannelSums {
 public:
  // The pixels 0, step, 2 x step, ... below `count` of a row (step 1 or 2). `next_row`, when
  // not null, is the row to be added next: it is fetched into the cache meanwhile.
  void AddRow(const uint8_t* row, int count, int step, const uint8_t* next_row) {
    const int per_load = 4;  // pixels
    const __m128i* masks = step == 1 ? kEveryPixel : kEverySecondPixel;
    int i = 0;
    for (; i + per_load <= count; i += per_load) {
      const ptrdiff_t offset = 4 * static_cast<ptrdiff_t>(i);
      if (next_row && offset % kCacheLine == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(next_row + offset), _MM_HINT_T0);
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset));
      for (int c = 0; c < 3; ++c) {
        sums_[c] = _mm_add_epi64(sums_[c], _mm_sad_epu8(_mm_and_si128(v, masks[c]), zero_));
      }
    }
    for (; i < count; i += step) {
      for (int c = 0; c < 3; ++c) tail_[c] += row[4 * static_cast<ptrdiff_t>(i) + c];
    }
  }
  uint64_t Sum(int channel) const {
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums_[channel]);
    return halves[0] + halves[1] + tail_[channel];
  }

 private:
  static const __m128i kEveryPixel[3];
  static const __m128i kEverySecondPixel[3];
  const __m128i zero_ = _mm_setzero_si128();
  __m128i sums_[3] = {zero_, zero_, zero_};
  uint64_t tail_[3] = {0, 0, 0};
};

const __m128i ChannelSums::kEveryPixel[3] = {_mm_set1_epi32(0x000000FF), _mm_set1_epi32(0x0000FF00),
                                             _mm_set1_epi32(0x00FF0000)};
const __m128i ChannelSums::kEverySecondPixel[3] = {_mm_set_epi32(0, 0x000000FF, 0, 0x000000FF),
                                                   _mm_set_epi32(0, 0x0000FF00, 0, 0x0000FF00),
                                                   _mm_set_epi32(0, 0x00FF0000, 0, 0x00FF0000)};

// floor(sum / count) by a multiplication: exact while sum < 2^32 / count, which holds for a
// block's sums of at most 4103 samples of up to 255 each; a larger count divides, and a
// count of 1 needs no division.
class ExactDivider {
 public:
  explicit ExactDivider(uint64_t count)
      : count_(count), magic_(count >= 2 && count <= 4103 ? static_cast<uint32_t>((uint64_t{1} << 32) / count + 1) : 0) {}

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
        column_sums_(static_cast<size_t>(columns_) * 4),
        colours_(static_cast<size_t>(columns_) + kFillPixels) {}

  // The block row covering picture rows top .. top + rows - 1 is sampled from its bottom row
  // up, every step-th row. The rows `shift` rows further down (0: none), which the next
  // block row reads, are fetched into the cache meanwhile.
  void SumColumns(const uint8_t* pixels, int top, int rows, int shift) {
    const uint8_t* sampled[kMaxRowsAtOnce];
    // Rows further down the picture lie lower in memory.
    const ptrdiff_t ahead = -static_cast<ptrdiff_t>(shift) * width_ * 4;
    int count = 0;
    bool first = true;
    for (int j = 0; j < rows; j += step_) {
      sampled[count++] = pixels + PixelOffset(width_, height_, left_, top + rows - 1 - j);
      if (count == kMaxRowsAtOnce || j + step_ >= rows) {
        AddRows(sampled, count, first, ahead);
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

  // Four pixels a store; the last store of a block runs into the next block's pixels (or
  // the spare ones after the row), which that block then overwrites.
  void SetColour(int x, int columns, uint32_t colour) {
    uint32_t* out = colours_.data() + (x - left_);
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    for (int i = 0; i < columns; i += kFillPixels) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
  }

  // Paints the block row's picture rows with the colours set.
  void Paint(uint8_t* pixels, int top, int rows) const {
    for (int y = top; y < top + rows; ++y) {
      std::memcpy(pixels + PixelOffset(width_, height_, left_, y), colours_.data(), static_cast<size_t>(columns_) * 4);
    }
  }

 private:
  static constexpr int kMaxRowsAtOnce = 16;  // 16-bit sums of 255 each
  static constexpr int kFillPixels = 4;

  size_t ColumnIndex(int x) const { return static_cast<size_t>(x - left_) * 4; }

  // column_sums_ (= or +=) the bytes of `count` rows, sixteen bytes at a time, fetching the
  // rows `ahead` bytes away (when not 0) into the cache.
  void AddRows(const uint8_t* const* rows, int count, bool first, ptrdiff_t ahead) {
    const __m128i zero = _mm_setzero_si128();
    const int bytes = columns_ * 4;
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
      __m128i low = zero, high = zero;  // sixteen 16-bit sums: up to 16 rows of 255
      for (int j = 0; j < count; ++j) {
        if (ahead && b % kCacheLine == 0) {
          _mm_prefetch(reinterpret_cast<const char*>(rows[j] + b + ahead), _MM_HINT_T0);
        }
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
  std::vector<uint32_t> colours_;      // the painted value of each column, and room for a fill's overrun
};

// Paints the grid's blocks inside the (clamped) rectangle, each with its sampled pixels'
// mean, or with the random variant's colour when `random_average` is given.
template <int Step>
void PaintBlockRows(BlockRow& block_row, uint8_t* pixels, int width, int height, int left, int top, int right,
                    int bottom, int block_width, int block_height, const uint8_t* random_average) {
  RuntimeDraws draws;
  const int first_columns = std::min(right - left + 1, block_width - left % block_width);
  for (int y = top; y <= bottom;) {
    const int rows = std::min(bottom + 1 - y, block_height - y % block_height);
    const uint64_t sampled_rows = (rows + Step - 1) / Step;
    const ExactDivider full_block(sampled_rows * ((block_width + Step - 1) / Step));
    // Blocks too tall for the column sums are averaged one by one.
    const bool by_columns = !random_average && sampled_rows <= BlockRow::kMaxSampledRows;
    if (by_columns) block_row.SumColumns(pixels, y, rows, std::min(rows, bottom + 1 - y - rows));
    // Only the first and the last block of a row can be narrower than a block.
    for (int x = left, columns = first_columns; x <= right;
         x += columns, columns = std::min(right - x + 1, block_width)) {
      uint32_t colour;
      if (by_columns) {
        colour = block_row.BlockMean<Step>(
            x, columns, columns == block_width ? full_block : ExactDivider(sampled_rows * ((columns + Step - 1) / Step)));
      } else {
        const int64_t index = x + static_cast<int64_t>(height - y - rows) * width;  // its bottom-left pixel
        if (random_average) {
          colour = RandomBlockColour(random_average, index, draws);
        } else {
          uint8_t bytes[3] = {0, 0, 0};
          BlockAverage(bytes, width, columns, rows, pixels + static_cast<ptrdiff_t>(index) * 4, Step);
          colour = PackColour(bytes);
        }
      }
      block_row.SetColour(x, columns, colour);
    }
    block_row.Paint(pixels, y, rows);
    y += rows;
  }
  if (random_average) draws.Finish();
}

}  // namespace

bool BlockAverage(uint8_t out[3], int width, int block_width, int block_height, const uint8_t* first_pixel,
                  int step) {
  if (!out || !first_pixel || block_width < 1 || block_height < 1 || step < 1) return false;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * 4;
  uint64_t sum[3] = {0, 0, 0};
  if (step <= 2) {
    ChannelSums sums;
    for (int row = 0; row < block_height; row += step) {
      const uint8_t* next = row + step < block_height ? first_pixel + row_bytes * (row + step) : nullptr;
      sums.AddRow(first_pixel + row_bytes * row, block_width, step, next);
    }
    for (int c = 0; c < 3; ++c) sum[c] = sums.Sum(c);
  } else {
    for (int row = 0; row < block_height; row += step) {
      const uint8_t* pixel = first_pixel + row_bytes * row;
      for (int i = 0; i < block_width; i += step) {
        const uint8_t* p = pixel + 4 * static_cast<ptrdiff_t>(i);
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
      }
    }
  }
  const uint64_t count = ((static_cast<uint64_t>(block_height) + step - 1) / step) *
                         ((static_cast<uint64_t>(block_width) + step - 1) / step);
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
