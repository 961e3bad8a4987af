// The passes of the recursive Gaussian blur (internal to the filters). The filter runs along
// every memory row and then down and up every column, one float per colour channel. To keep
// the work memory small the picture is blurred in vertical strips, from the right one to the
// left one, each strip in blocks of rows:
// - Rows: a first causal pass along every row keeps the recursion's state at each strip's
//   left edge, so that the row filter of a strip starts where a pass over the whole row
//   would be; the anti-causal recursion's state at a strip's left edge is handed on to the
//   strip to its left.
// - Columns: a first sweep down a strip keeps the causal recursion's state at the start of
//   every block, a second sweep up recomputes one block at a time from that state.
// Every value comes from the same operations in the same order as in passes over whole rows
// and whole columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/gaussian_coefficients.h"

struct BlurPicture {
  int width;
  int height;
  ptrdiff_t stride;  // bytes from one memory row to the next
  const uint8_t* source;
  uint8_t* destination;  // may be the source
};

// The row and column operations of one arithmetic, which handles `lanes` values of a channel
// at once. The row operations handle `group_rows` rows at a time. A strip's row of floats is
// held in chunks of `lanes` columns, each chunk's blue, green and red `lanes` floats apart.
struct BlurKernels {
  int lanes;
  int group_rows;
  uint64_t (*line_floats)(int strip_width);  // the scratch filter_strip needs
  // The causal recursion along the `group_rows` rows from `first_row`, from the left edge:
  // its state on entering the columns strip_width, 2 x strip_width, ... (`count` of them),
  // 6 x group_rows floats each.
  void (*causal_states)(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int strip_width,
                        int count, float* states);
  // Both recursions along columns [first, first + columns) of the `group_rows` rows from
  // `first_row`, their sums into out[0 .. group_rows - 1]. The causal recursion starts from
  // `causal_state` (or the left edge when null), the anti-causal one from
  // `anti_causal_state` (12 x group_rows floats; the right edge when null);
  // `anti_causal_out`, when given, receives the latter's state at the strip's start, for the
  // strip to the left.
  void (*filter_strip)(const GaussianCoefficients& k, const BlurPicture& picture, int first_row, int first,
                       int columns, const float* causal_state, const float* anti_causal_state, float* anti_causal_out,
                       float* const* out, float* line);
  // c = a0 h + a1 h_prev - b1 c1 - b2 c2, float by float.
  void (*causal_row)(const GaussianCoefficients& k, const float* h, const float* h_prev, const float* c1,
                     const float* c2, float* c, int floats);
  // z = a2 x_next + a3 x_after - b1 z_next - b2 z_after, float by float.
  void (*anti_causal_row)(const GaussianCoefficients& k, const float* x_next, const float* x_after,
                          const float* z_next, const float* z_after, float* z, int floats);
  // The causal row as above, then c + z truncated into the `pixels` pixels of `out` (alpha
  // kept).
  void (*causal_output_row)(const GaussianCoefficients& k, const float* h, const float* h_prev, const float* c1,
                            const float* c2, float* c, const float* z, uint8_t* out, int pixels);
  // to = factor x from, float by float.
  void (*scale_row)(float factor, const float* from, float* to, int floats);
};

// The arithmetic of a blur: a channel value at a time, or several in one register.
enum class BlurArithmetic { kPerChannel, kSse2, kAvx2 };

const BlurKernels& PerChannelKernels();
const BlurKernels& Sse2Kernels();
const BlurKernels& Avx2Kernels();  // only where HasUsableAvx2()
const BlurKernels& KernelsFor(BlurArithmetic arithmetic);

// How a picture is cut and the work memory that needs, in floats: the row scratch (`line`)
// and the rest (`memory`: the row states, the strip's rows for the column pass).
struct BlurLayout {
  // The layout that needs the least memory.
  static BlurLayout For(const BlurKernels& kernels, int width, int height);
  // Strips `strip_width` wide (a multiple of 8) and blocks of `block_rows` (of 16).
  static BlurLayout With(const BlurKernels& kernels, int width, int height, int strip_width, int block_rows);

  int strip_width;  // every strip's but the last, which may be narrower
  int strips;
  int block_rows;   // rows per block of the column pass, a multiple of every kernels' group
  int blocks;
  int groups;       // groups of `group_rows` rows
  int row_floats;   // a strip's row
  uint64_t line_floats;
  uint64_t memory_floats;
};

struct BlurWorkMemory;

// Blurs `picture` in `work_memory` (grown where it is too small) or in fresh memory of its
// own, as GaussianBlur does once it has checked its arguments: false when that memory cannot
// be had (the second buffer failing also prints the message). The picture must have at
// least two rows and two columns.
bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture,
                     BlurWorkMemory& work_memory);
bool BlurPictureWith(BlurArithmetic arithmetic, const GaussianCoefficients& coefficients, const BlurPicture& picture);

// Blurs `picture` with `line` and `memory` of the sizes `layout` gives (32-byte aligned).
void RunRecursiveBlur(const BlurKernels& kernels, const GaussianCoefficients& coefficients,
                      const BlurPicture& picture, const BlurLayout& layout, float* line, float* memory);
