// The passes of the recursive Gaussian blur (internal to the filters). The filter runs along
// every memory row and then down and up every column, one float per channel. The column pass
// works through blocks of rows: a first sweep down keeps the causal recursion's state at the
// start of every block, a second sweep up recomputes one block at a time from that state, so
// the work memory is a few hundred rows rather than a float copy of the picture, and every
// value comes from the same operations in the same order as in a pass over whole columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/gaussian_coefficients.h"
#include "filters/pixel_lanes.h"

struct BlurPicture {
  int width;
  int height;
  ptrdiff_t stride;  // bytes from one memory row to the next
  const uint8_t* source;
  uint8_t* destination;  // may be the source
};

// The row and column operations of one arithmetic. Rows of slots are `row_slots` long (the
// width, rounded up for the widest arithmetic); `width` counts the pixels that matter.
struct BlurKernels {
  int group_rows;                        // the rows filter_rows handles at once
  uint64_t (*line_slots)(int width);     // the scratch filter_rows needs
  // Both recursions along `count` source rows from `first_row`, their sums into `out` rows.
  void (*filter_rows)(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int count,
                      Slot* const* out, Slot* line);
  // c = a0 h + a1 h_prev - b1 c1 - b2 c2, slot by slot.
  void (*causal_row)(const GaussianCoefficients& k, const Slot* h, const Slot* h_prev, const Slot* c1,
                     const Slot* c2, Slot* c, int row_slots);
  // z = a2 x_next + a3 x_after - b1 z_next - b2 z_after, slot by slot.
  void (*anti_causal_row)(const GaussianCoefficients& k, const Slot* x_next, const Slot* x_after,
                          const Slot* z_next, const Slot* z_after, Slot* z, int row_slots);
  // The causal row as above, then c + z truncated into the bytes of `out` (alpha kept).
  void (*causal_output_row)(const GaussianCoefficients& k, const Slot* h, const Slot* h_prev, const Slot* c1,
                            const Slot* c2, Slot* c, const Slot* z, uint8_t* out, int width, int row_slots);
  // to = factor x from, slot by slot.
  void (*scale_row)(float factor, const Slot* from, Slot* to, int row_slots);
};

// The arithmetic of a blur: channel by channel, or several channels in one register.
enum class BlurArithmetic { kPerChannel, kSse2, kAvx2 };

const BlurKernels& PerChannelKernels();
const BlurKernels& Sse2Kernels();
const BlurKernels& Avx2Kernels();  // only where HasUsableAvx2()
const BlurKernels& KernelsFor(BlurArithmetic arithmetic);

// The work memory a picture needs, in slots.
struct BlurWorkspace {
  static BlurWorkspace For(const BlurKernels& kernels, int width, int height);

  int row_slots;        // a row: the width rounded up to an even number of slots
  int block_rows;       // rows per block of the column pass
  int blocks;
  uint64_t line_slots;  // the row pass's scratch
  uint64_t rows_slots;  // the rows the column pass keeps
};

// Blurs `picture` in work memory of its own, as GaussianBlur does once it has checked its
// arguments: false when that memory cannot be had (the second buffer failing also prints
// the message). The picture must have at least two rows and two columns.
bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture);

// Blurs `picture` with `line` and `rows` of the sizes `workspace` gives (16-byte aligned).
void RunRecursiveBlur(const BlurKernels& kernels, const GaussianCoefficients& coefficients,
                      const BlurPicture& picture, const BlurWorkspace& workspace, Slot* line, Slot* rows);
