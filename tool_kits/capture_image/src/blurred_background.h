// The drawing surface's copies of the picture under the selection: a plain copy (the snapshot
// that a repaint puts back with one BitBlt) and a mosaic or Gaussian-blurred copy (the texture
// that mosaic and blur strokes paint with). A copy is a 32-bit bottom-up DIB section of
// (clip.right + 1) x (clip.bottom + 1) pixels taken from the device context's origin, so that
// it lines up pixel for pixel with what it was copied from. UI thread only.
#pragma once

#include <windows.h>

#include "base/win/scoped_handle.h"

class DrawUnit;
struct BlurWorkMemory;

// A copy of `dc` from its origin to the clip's right and bottom (both inclusive): with
// `level` <= 0 or `kind` none the plain copy; with kind mosaic the clip mosaicked in blocks of
// 3 x level (the random variant from level 10 up); with kind gauss the whole copy blurred with
// sigma = level. `scale` (percent) is the picture's capture scale: the grab of a scaled screen
// gets blocks and a sigma that much larger, as the screen showed them. Null when there is no
// such copy: the clip ends left of or above the origin, the DIB cannot be made (sizes beyond
// what one can hold included), or the filter refuses or fails. A failed DIB is never handed
// to a filter. The blur works in `work_memory` when given, else in fresh memory.
nbase::win::ScopedBitmap MakeBlurredBackground(HDC dc, const RECT& clip, int kind, int level, int scale = 100,
                                               BlurWorkMemory* work_memory = nullptr);

// Copies the clip area (right and bottom inclusive) of `copy` onto `dc` at the same place: a
// repaint's one BitBlt of the snapshot.
void PutBack(HDC dc, HBITMAP copy, const RECT& clip);

// The blurred copy that consecutive strokes of one (blur level, blur kind) pair share. A copy
// is made for a unit only when there is none or the unit's pair differs from the one
// recorded last, so a second mosaic stroke of the same level paints with the copy the first
// one had (a mosaic over the whole area is costly).
// The blur's work memory is `work_memory`, which outlives the copy.
class BlurredCopy {
 public:
  explicit BlurredCopy(BlurWorkMemory& work_memory) : work_memory_(work_memory) {}

  // Records `unit`'s pair when there is no copy or the pair differs from the recorded one,
  // and then rebuilds the copy from `dc` over `clip` (at `scale`, see MakeBlurredBackground)
  // when the unit is a mosaic or blur stroke. True when the copy was rebuilt (a rebuild that
  // failed leaves no copy).
  bool PrepareFor(const DrawUnit& unit, HDC dc, const RECT& clip, int scale = 100);
  // The copy, or null.
  HBITMAP get() const { return bitmap_.get(); }
  void Drop() { bitmap_.reset(); }

 private:
  BlurWorkMemory& work_memory_;
  nbase::win::ScopedBitmap bitmap_;
  int level_ = 0;
  int kind_ = 0;
};
