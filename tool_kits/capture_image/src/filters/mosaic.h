// The mosaic of the capture's mosaic strokes: blocks on a grid anchored at the picture's
// origin, each painted in one colour with alpha 0. Pictures are 32-bit, bytes blue, green,
// red, alpha per pixel, rows stored bottom-up `width` pixels apart. Called on the capture's
// UI thread (the random variant uses that thread's runtime generator).
#pragma once

#include <cstdint>

// The mean blue, green and red (each truncated) of a block: `first_pixel` is its left pixel
// in its bottom row, and the rows 0, step, 2 x step ... below `block_height`, going up, and
// in each row the pixels 0, step, ... below `block_width` are averaged.
// False, leaving `out` alone, for no pixels or a block size or step below 1.
bool BlockAverage(uint8_t out[3], int width, int block_width, int block_height, const uint8_t* first_pixel,
                  int step);

// Mosaics the rectangle (picture coordinates, y from the top, right and bottom inclusive;
// clamped to the picture) with blocks of `block_width` x `block_height`. Blocks whose width
// and height add up to more than 20 are averaged from every second pixel. With `random`,
// every block gets a colour near three quarters of the whole rectangle's average plus a
// random part seeded by the block's position, so it is the same at every rebuild and does
// not show the block's own pixels.
// False, changing nothing, for no pixels, a width, height or block size below 1, or a
// rectangle that is inverted or lies outside the picture.
bool ApplyMosaic(int width, int height, int left, int top, int right, int bottom, uint8_t* pixels, int block_width,
                 int block_height, bool random);
