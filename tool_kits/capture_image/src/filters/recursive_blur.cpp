#include "filters/recursive_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows of a strip kept besides the blocks' own and their checkpoints: the causal
// recursion's three rows, two sets of the anti-causal recursion's four, and one that
// receives the results of rows beyond the picture.
constexpr int kSpareRows = 3 + 2 * 4 + 1;
// Strip widths are multiples of the most lanes of any kernels, block heights of the most
// rows of any kernels' row group.
constexpr int kWidestLanes = 8;
constexpr int kLargestGroup = 16;
// The narrowest strip worth its row states, and the most strips a layout considers.
constexpr int kNarrowestStrip = 64;
constexpr int kMostStrips = 1024;
// The floats of row state each row keeps per strip edge: the causal recursion's, and the
// anti-causal one's.
constexpr int kCausalStateFloats = 6;
constexpr int kAntiCausalStateFloats = 12;

int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The column pass of one strip over blocks of rows. Row h(r) is the row pass's result for
// memory row r; the causal recursion c runs down the columns, the anti-causal one z up, and
// each output row is c + z. Sweep down: c through all blocks but the last, keeping (h(b0-1),
// c(b0-1), c(b0-2)) at each block start b0. Sweep up, from the last block: recompute the
// block's h, run z up through it (its state carried from the block below), then c down from
// the checkpoint, writing c + z. A block's output is written after its source rows were
// read, the blocks still to come read only rows before it, and strips to the left read
// only their own columns and the column just left of them, so the picture may be blurred in
// place.
class StripColumns {
 public:
  struct RowStates {
    const float* causal;           // per row group and strip edge but the picture's left one
    const float* anti_causal_in;   // per row group, at this strip's right edge
    float* anti_causal_out;        // per row group, at this strip's left edge
  };

  StripColumns(const BlurKernels& kernels, const GaussianCoefficients& k, const BlurPicture& picture,
               const BlurLayout& layout, int strip, float* line, float* rows, const RowStates& states)
      : kernels_(kernels), k_(k), picture_(picture), layout_(layout), strip_(strip),
        first_column_(strip * layout.strip_width),
        columns_(std::min(layout.strip_width, picture.width - first_column_)), line_(line), states_(states) {
    float* next = rows;
    auto take = [&](int count) {
      float* start = next;
      next += static_cast<ptrdiff_t>(layout_.row_floats) * count;
      return start;
    };
    h_rows_ = take(layout_.block_rows);
    z_rows_ = take(layout_.block_rows);
    checkpoints_ = take(3 * layout_.blocks);
    causal_ring_ = take(3);
    carry_[0] = take(4);
    carry_[1] = take(4);
    sink_ = take(1);
  }

  void Run() {
    for (int block = 0; block + 1 < layout_.blocks; ++block) SweepDown(block);
    for (int block = layout_.blocks - 1; block >= 0; --block) SweepUp(block);
  }

 private:
  float* Row(float* base, int index) const { return base + static_cast<ptrdiff_t>(layout_.row_floats) * index; }
  float* HRow(int index) const { return Row(h_rows_, index); }
  float* ZRow(int index) const { return Row(z_rows_, index); }
  // 0: h(b0 - 1), 1: c(b0 - 1), 2: c(b0 - 2).
  float* Checkpoint(int block, int which) const { return Row(checkpoints_, 3 * block + which); }
  int BlockStart(int block) const { return block * layout_.block_rows; }
  int BlockRows(int block) const {
    return std::min(picture_.height, (block + 1) * layout_.block_rows) - BlockStart(block);
  }

  // The row pass over the block's rows of the strip into the H rows; with `hand_on`, the
  // anti-causal row state at the strip's left edge is kept for the strip to the left.
  void FilterBlockRows(int block, bool hand_on) {
    const int group_rows = kernels_.group_rows;
    const int start = BlockStart(block), end = start + BlockRows(block);
    for (int row = start; row < end; row += group_rows) {
      float* out[kLargestGroup];
      for (int r = 0; r < group_rows; ++r) out[r] = row + r < end ? HRow(row - start + r) : sink_;
      const int group = row / group_rows;
      const float* causal = strip_ > 0 ? states_.causal + CausalStateOffset(group) : nullptr;
      const float* anti_causal_in =
          states_.anti_causal_in ? states_.anti_causal_in + AntiCausalStateOffset(group) : nullptr;
      float* anti_causal_out =
          hand_on && states_.anti_causal_out ? states_.anti_causal_out + AntiCausalStateOffset(group) : nullptr;
      kernels_.filter_strip(k_, picture_, row, first_column_, columns_, causal, anti_causal_in, anti_causal_out, out,
                            line_);
    }
    if (block == 0) {
      // The causal recursion starts as if row 0 went on upwards for ever.
      kernels_.scale_row(k_.left_edge, HRow(0), Checkpoint(0, 1), layout_.row_floats);
      kernels_.scale_row(k_.left_edge, HRow(0), Checkpoint(0, 2), layout_.row_floats);
    }
  }

  ptrdiff_t CausalStateOffset(int group) const {
    return (static_cast<ptrdiff_t>(group) * (layout_.strips - 1) + (strip_ - 1)) * kCausalStateFloats *
           kernels_.group_rows;
  }
  ptrdiff_t AntiCausalStateOffset(int group) const {
    return static_cast<ptrdiff_t>(group) * kAntiCausalStateFloats * kernels_.group_rows;
  }

  void CopyRow(const float* from, float* to) const { std::memcpy(to, from, sizeof(float) * layout_.row_floats); }

  // The causal recursion down the block from its checkpoint; `step(i, h, h_prev, c1, c2, c)`
  // computes row i into c.
  template <typename Step>
  void CausalDown(int block, Step&& step) {
    const float* h_prev = block > 0 ? Checkpoint(block, 0) : HRow(0);
    const float* c1 = Checkpoint(block, 1);
    const float* c2 = Checkpoint(block, 2);
    for (int i = 0; i < BlockRows(block); ++i) {
      float* c = Row(causal_ring_, i % 3);  // never c1 or c2
      step(i, HRow(i), h_prev, c1, c2, c);
      h_prev = HRow(i);
      c2 = c1;
      c1 = c;
    }
    last_c1_ = c1;
    last_c2_ = c2;
  }

  void SweepDown(int block) {
    FilterBlockRows(block, false);
    CausalDown(block, [&](int, const float* h, const float* h_prev, const float* c1, const float* c2, float* c) {
      kernels_.causal_row(k_, h, h_prev, c1, c2, c, layout_.row_floats);
    });
    CopyRow(HRow(BlockRows(block) - 1), Checkpoint(block + 1, 0));
    CopyRow(last_c1_, Checkpoint(block + 1, 1));
    CopyRow(last_c2_, Checkpoint(block + 1, 2));
  }

  void SweepUp(int block) {
    FilterBlockRows(block, true);
    const int rows = BlockRows(block);
    if (block == layout_.blocks - 1) {
      // The anti-causal recursion starts as if the last row went on downwards for ever.
      float* edge = Row(carry_[0], 0);
      kernels_.scale_row(k_.right_edge, HRow(rows - 1), edge, layout_.row_floats);
      x_next_ = x_after_ = HRow(rows - 1);
      z_next_ = z_after_ = edge;
      carry_index_ = 0;
    }
    for (int i = rows - 1; i >= 0; --i) {
      kernels_.anti_causal_row(k_, x_next_, x_after_, z_next_, z_after_, ZRow(i), layout_.row_floats);
      x_after_ = x_next_;
      x_next_ = HRow(i);
      z_after_ = z_next_;
      z_next_ = ZRow(i);
    }
    uint8_t* out =
        picture_.destination + picture_.stride * BlockStart(block) + 4 * static_cast<ptrdiff_t>(first_column_);
    CausalDown(block, [&](int i, const float* h, const float* h_prev, const float* c1, const float* c2, float* c) {
      kernels_.causal_output_row(k_, h, h_prev, c1, c2, c, ZRow(i), out + picture_.stride * i, columns_);
    });
    if (block > 0) CarryAntiCausalState();
  }

  // The next block reuses the H and z rows: move the anti-causal state out of them first,
  // into the carry set not in use (the state may still point into the one in use).
  void CarryAntiCausalState() {
    carry_index_ ^= 1;
    float* carry = carry_[carry_index_];
    const float** state[] = {&x_next_, &x_after_, &z_next_, &z_after_};
    for (int s = 0; s < 4; ++s) {
      CopyRow(*state[s], Row(carry, s));
      *state[s] = Row(carry, s);
    }
  }

  const BlurKernels& kernels_;
  const GaussianCoefficients& k_;
  const BlurPicture& picture_;
  const BlurLayout& layout_;
  const int strip_;
  const int first_column_;
  const int columns_;
  float* line_;
  const RowStates states_;
  float* h_rows_ = nullptr;
  float* z_rows_ = nullptr;
  float* checkpoints_ = nullptr;
  float* causal_ring_ = nullptr;
  float* carry_[2] = {nullptr, nullptr};
  float* sink_ = nullptr;
  int carry_index_ = 0;
  const float* last_c1_ = nullptr;
  const float* last_c2_ = nullptr;
  // The anti-causal recursion's state: h and z of the two rows below the current one.
  const float* x_next_ = nullptr;
  const float* x_after_ = nullptr;
  const float* z_next_ = nullptr;
  const float* z_after_ = nullptr;
};

}  // namespace

BlurLayout BlurLayout::With(const BlurKernels& kernels, int width, int height, int strip_width, int block_rows) {
  BlurLayout layout{};
  layout.strip_width = strip_width;
  layout.strips = (width + strip_width - 1) / strip_width;
  layout.block_rows = block_rows;
  layout.blocks = (height + block_rows - 1) / block_rows;
  layout.groups = (height + kernels.group_rows - 1) / kernels.group_rows;
  layout.row_floats = RoundUp(strip_width, kernels.lanes) * 3;
  const uint64_t group_floats = static_cast<uint64_t>(layout.groups) * kernels.group_rows;
  const uint64_t row_states = (static_cast<uint64_t>(layout.strips) - 1) * group_floats * kCausalStateFloats +
                              (layout.strips > 1 ? group_floats * kAntiCausalStateFloats : 0);
  const uint64_t rows =
      2 * static_cast<uint64_t>(block_rows) + 3 * static_cast<uint64_t>(layout.blocks) + kSpareRows;
  layout.line_floats = kernels.line_floats(strip_width);
  layout.memory_floats = row_states + rows * static_cast<uint64_t>(layout.row_floats);
  return layout;
}

BlurLayout BlurLayout::For(const BlurKernels& kernels, int width, int height) {
  // About sqrt(1.5 height) rows a block balances the blocks' two sets of rows against the
  // checkpoints' three rows a block.
  const int block_rows =
      std::max(kLargestGroup, RoundUp(static_cast<int>(std::ceil(std::sqrt(1.5 * height))), kLargestGroup));
  // The strip width that needs the least memory: narrow strips keep few rows of floats, but
  // each strip edge keeps a row state for every row.
  BlurLayout best = With(kernels, width, height, RoundUp(width, kWidestLanes), block_rows);
  for (int strips = 2; strips <= std::min(width / kNarrowestStrip, kMostStrips); ++strips) {
    const BlurLayout candidate =
        With(kernels, width, height, RoundUp((width + strips - 1) / strips, kWidestLanes), block_rows);
    if (candidate.line_floats + candidate.memory_floats < best.line_floats + best.memory_floats) best = candidate;
  }
  return best;
}

void RunRecursiveBlur(const BlurKernels& kernels, const GaussianCoefficients& coefficients,
                      const BlurPicture& picture, const BlurLayout& layout, float* line, float* memory) {
  const int edges = layout.strips - 1;
  const ptrdiff_t group_floats = static_cast<ptrdiff_t>(layout.groups) * kernels.group_rows;
  float* causal_states = memory;
  // The anti-causal row states a strip hands on: each row group's is read by the strip
  // before it writes the state for the strip to its left in the same place.
  float* anti_causal = causal_states + edges * group_floats * kCausalStateFloats;
  float* rows = edges > 0 ? anti_causal + group_floats * kAntiCausalStateFloats : memory;

  for (int group = 0; edges > 0 && group < layout.groups; ++group) {
    kernels.causal_states(
        coefficients, picture, group * kernels.group_rows, layout.strip_width, edges,
        causal_states + static_cast<ptrdiff_t>(group) * edges * kCausalStateFloats * kernels.group_rows);
  }
  for (int strip = layout.strips - 1; strip >= 0; --strip) {
    const StripColumns::RowStates states{
        causal_states,
        strip < layout.strips - 1 ? anti_causal : nullptr,
        strip > 0 ? anti_causal : nullptr,
    };
    StripColumns(kernels, coefficients, picture, layout, strip, line, rows, states).Run();
  }
}
