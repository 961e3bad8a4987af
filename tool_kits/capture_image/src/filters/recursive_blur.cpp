#include "filters/recursive_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

// Rows kept besides the blocks' own: the causal recursion's three rows and two sets of the
// anti-causal recursion's four.
constexpr int kSpareRows = 3 + 2 * 4;
// More than any kernels' row group.
constexpr int kMaxGroupRows = 16;
// Slots of a strip of the upward sweep: a block's rows of h and z for one strip fit the
// processor's second-level cache. Even, for the kernels that take two slots at a time.
constexpr int kStripSlots = 256;

// The column pass over blocks of rows. Row h(r) is the row pass's result for memory row r;
// the causal recursion c runs down the columns, the anti-causal one z up, and each output
// row is c + z. Sweep down: c through all blocks but the last, keeping (c(b0-1), c(b0-2))
// at each block start b0. Sweep up, from the last block: recompute the block's h, run z up
// through it (its state carried from the block below), then c down from the checkpoint,
// writing c + z. A block's output is written after its source rows (and the row before it)
// were read, and the blocks still to come read only rows before it, so the picture may be
// blurred in place.
class ColumnBlocks {
 public:
  ColumnBlocks(const BlurKernels& kernels, const GaussianCoefficients& k, const BlurPicture& picture,
               const BlurWorkspace& workspace, Slot* line, Slot* rows)
      : kernels_(kernels), k_(k), picture_(picture), row_slots_(workspace.row_slots),
        block_rows_(workspace.block_rows), blocks_(workspace.blocks), line_(line) {
    Slot* next = rows;
    auto take = [&](int count) {
      Slot* start = next;
      next += static_cast<ptrdiff_t>(row_slots_) * count;
      return start;
    };
    h_rows_ = take(block_rows_ + 1);
    z_rows_ = take(block_rows_);
    checkpoints_ = take(2 * blocks_);
    causal_ring_ = take(3);
    carry_[0] = take(4);
    carry_[1] = take(4);
  }

  void Run() {
    for (int block = 0; block + 1 < blocks_; ++block) SweepDown(block);
    for (int block = blocks_ - 1; block >= 0; --block) SweepUp(block);
  }

 private:
  Slot* Row(Slot* base, int index) const { return base + static_cast<ptrdiff_t>(row_slots_) * index; }
  // H row 0 holds h(b0 - 1), H row 1 + i holds h(b0 + i).
  Slot* HRow(int index) const { return Row(h_rows_, index); }
  Slot* ZRow(int index) const { return Row(z_rows_, index); }
  Slot* Checkpoint(int block, int which) const { return Row(checkpoints_, 2 * block + which); }
  int BlockStart(int block) const { return block * block_rows_; }
  int BlockRows(int block) const { return std::min(picture_.height, (block + 1) * block_rows_) - BlockStart(block); }

  // The row pass over the block's source rows into H rows 1.., and over the row before the
  // block into H row 0.
  void FilterBlockRows(int block) {
    const int start = BlockStart(block);
    const int first = start > 0 ? start - 1 : 0;
    const int count = start + BlockRows(block) - first;
    Slot* out[kMaxGroupRows];
    int out_index = start > 0 ? 0 : 1;
    for (int row = first; row < first + count;) {
      const int group = std::min({kernels_.group_rows, kMaxGroupRows, first + count - row});
      for (int g = 0; g < group; ++g) out[g] = HRow(out_index + g);
      kernels_.filter_rows(k_, picture_, row, group, out, line_);
      for (int g = 0; g < group; ++g) ClearPadding(out[g]);
      row += group;
      out_index += group;
    }
    if (block == 0) {
      // The causal recursion starts as if row 0 went on upwards for ever.
      kernels_.scale_row(k_.left_edge, HRow(1), Checkpoint(0, 0), row_slots_);
      kernels_.scale_row(k_.left_edge, HRow(1), Checkpoint(0, 1), row_slots_);
    }
  }

  // The slot after an odd width is computed with its neighbour: keep it a plain number.
  void ClearPadding(Slot* row) const {
    for (int x = picture_.width; x < row_slots_; ++x) row[x] = _mm_setzero_ps();
  }

  void CopyRow(const Slot* from, Slot* to) const { std::memcpy(to, from, sizeof(Slot) * row_slots_); }

  // The causal recursion down the block from its checkpoint; `step(i, h, h_prev, c1, c2, c)`
  // computes row i into c.
  template <typename Step>
  void CausalDown(int block, Step&& step) {
    const Slot* h_prev = BlockStart(block) > 0 ? HRow(0) : HRow(1);
    const Slot* c1 = Checkpoint(block, 0);
    const Slot* c2 = Checkpoint(block, 1);
    for (int i = 0; i < BlockRows(block); ++i) {
      Slot* c = Row(causal_ring_, i % 3);  // never c1 or c2
      step(i, HRow(1 + i), h_prev, c1, c2, c);
      h_prev = HRow(1 + i);
      c2 = c1;
      c1 = c;
    }
    last_c1_ = c1;
    last_c2_ = c2;
  }

  void SweepDown(int block) {
    FilterBlockRows(block);
    CausalDown(block, [&](int, const Slot* h, const Slot* h_prev, const Slot* c1, const Slot* c2, Slot* c) {
      kernels_.causal_row(k_, h, h_prev, c1, c2, c, row_slots_);
    });
    CopyRow(last_c1_, Checkpoint(block + 1, 0));
    CopyRow(last_c2_, Checkpoint(block + 1, 1));
  }

  void SweepUp(int block) {
    FilterBlockRows(block);
    const int rows = BlockRows(block);
    if (block == blocks_ - 1) {
      // The anti-causal recursion starts as if the last row went on downwards for ever.
      Slot* edge = Row(carry_[0], 0);
      kernels_.scale_row(k_.right_edge, HRow(rows), edge, row_slots_);
      x_next_ = x_after_ = HRow(rows);
      z_next_ = z_after_ = edge;
      carry_index_ = 0;
    }
    // Strip by strip, so that a strip's rows stay in the cache from the pass up to the pass
    // down. Every strip starts from the same state rows and ends in the same ones.
    const Slot* const start[] = {x_next_, x_after_, z_next_, z_after_};
    for (int first = 0; first < row_slots_; first += kStripSlots) {
      const int slots = std::min(kStripSlots, row_slots_ - first);
      const Slot* x_next = start[0];
      const Slot* x_after = start[1];
      const Slot* z_next = start[2];
      const Slot* z_after = start[3];
      for (int i = rows - 1; i >= 0; --i) {
        kernels_.anti_causal_row(k_, x_next + first, x_after + first, z_next + first, z_after + first,
                                 ZRow(i) + first, slots);
        x_after = x_next;
        x_next = HRow(1 + i);
        z_after = z_next;
        z_next = ZRow(i);
      }
      x_next_ = x_next;
      x_after_ = x_after;
      z_next_ = z_next;
      z_after_ = z_after;

      uint8_t* out = picture_.destination + picture_.stride * BlockStart(block) + 4 * static_cast<ptrdiff_t>(first);
      const int pixels = std::max(0, std::min(picture_.width - first, slots));
      CausalDown(block, [&](int i, const Slot* h, const Slot* h_prev, const Slot* c1, const Slot* c2, Slot* c) {
        kernels_.causal_output_row(k_, h + first, h_prev + first, c1 + first, c2 + first, c + first,
                                   ZRow(i) + first, out + picture_.stride * i, pixels, slots);
      });
    }
    if (block > 0) CarryAntiCausalState();
  }

  // The next block reuses the H and z rows: move the anti-causal state out of them first,
  // into the carry set not in use (the state may still point into the one in use).
  void CarryAntiCausalState() {
    carry_index_ ^= 1;
    Slot* carry = carry_[carry_index_];
    const Slot** state[] = {&x_next_, &x_after_, &z_next_, &z_after_};
    for (int s = 0; s < 4; ++s) {
      CopyRow(*state[s], Row(carry, s));
      *state[s] = Row(carry, s);
    }
  }

  const BlurKernels& kernels_;
  const GaussianCoefficients& k_;
  const BlurPicture& picture_;
  const int row_slots_;
  const int block_rows_;
  const int blocks_;
  Slot* line_;
  Slot* h_rows_ = nullptr;
  Slot* z_rows_ = nullptr;
  Slot* checkpoints_ = nullptr;
  Slot* causal_ring_ = nullptr;
  Slot* carry_[2] = {nullptr, nullptr};
  int carry_index_ = 0;
  const Slot* last_c1_ = nullptr;
  const Slot* last_c2_ = nullptr;
  // The anti-causal recursion's state: h and z of the two rows below the current one.
  const Slot* x_next_ = nullptr;
  const Slot* x_after_ = nullptr;
  const Slot* z_next_ = nullptr;
  const Slot* z_after_ = nullptr;
};

}  // namespace

BlurWorkspace BlurWorkspace::For(const BlurKernels& kernels, int width, int height) {
  BlurWorkspace w;
  w.row_slots = width + (width & 1);
  // About sqrt(height) rows a block balances the blocks' rows against the checkpoints.
  w.block_rows = std::max(2, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(height)))));
  w.blocks = (height + w.block_rows - 1) / w.block_rows;
  const uint64_t row_count = 2 * static_cast<uint64_t>(w.block_rows) + 1 + 2 * static_cast<uint64_t>(w.blocks) + kSpareRows;
  w.line_slots = kernels.line_slots(width);
  w.rows_slots = static_cast<uint64_t>(w.row_slots) * row_count;
  return w;
}

void RunRecursiveBlur(const BlurKernels& kernels, const GaussianCoefficients& coefficients,
                      const BlurPicture& picture, const BlurWorkspace& workspace, Slot* line, Slot* rows) {
  ColumnBlocks(kernels, coefficients, picture, workspace, line, rows).Run();
}
