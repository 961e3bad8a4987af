// Gaussian blur of a whole 32-bit picture (bytes blue, green, red, alpha per pixel, rows in
// memory order `row_stride` bytes apart) by a recursive filter applied along the rows and
// then along the columns. Its cost per pixel does not depend on sigma. Called on the
// capture's UI thread; calls share nothing but the work memory a caller keeps for them.
#pragma once

#include <cstdint>

#include "filters/work_memory.h"

// The blur's work memory, for a caller that blurs again and again (the capture surface keeps
// one for its life, as every stroke's copy is blurred anew): a call reuses its blocks and
// grows one only when a bigger picture needs more, since touching fresh memory costs more
// than the arithmetic on some systems. Released with its owner; one thread at a time.
struct BlurWorkMemory {
  WorkBuffer line;  // the row scratch
  WorkBuffer rest;  // the row states and the strip's rows for the column pass
};

// Blurs `source` into `destination` (which may be the same buffer); the destination's alpha
// bytes are kept. `packed` computes several pixels' values of a channel together in SSE2
// registers, or AVX2 ones where the processor has them (for GetSseLevel() >= 2), otherwise a
// value at a time: all give the same bytes. The work memory is `work_memory`'s, or fresh
// memory freed before the call returns.
//
// Returns true when the picture was blurred, or when it is too small to blur (fewer than 16
// pixels, or a single row or column), which leaves it as it was. Returns false, leaving the
// destination as it was, for no picture, a width or height below 1 or a stride shorter than
// a row, and when the work memory cannot be had; the second of its two work buffers failing
// also prints "memory alloc error" and CR LF to standard output.
bool GaussianBlur(bool packed, int width, int height, int row_stride, float sigma, const uint8_t* source,
                  uint8_t* destination, BlurWorkMemory& work_memory);
bool GaussianBlur(bool packed, int width, int height, int row_stride, float sigma, const uint8_t* source,
                  uint8_t* destination);
