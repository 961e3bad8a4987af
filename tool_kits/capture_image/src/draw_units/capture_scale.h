// The capture scale: how many device pixels, in percent, one client pixel of the capture
// window covers (100, or the user's DPI over 96 for a process that is not DPI-aware). The
// capture window settles it when it opens; draw units read it to scale what they draw onto
// the grab. Process-wide.
#pragma once

#include <windows.h>

int CaptureScale();
void SetCaptureScale(int percent);

// `value` x CaptureScale() / 100, truncated toward zero.
int ScaleByCaptureScale(int value);

// The device pixels that the selection `r` (client pixels, normalised, right and bottom
// inclusive) covers at the capture scale: from its scaled left and top, as many columns and
// rows as its scaled width and height, right and bottom inclusive. The crop of a send or save
// and every copy that its strokes paint with span exactly this, so no stroke along the
// selection's right or bottom edge reaches past the copy it paints with.
RECT ScaleSelection(const RECT& r);

// A blur stroke's width in device pixels for a stroke `width` client pixels wide: the screen
// magnifies each client pixel to CaptureScale() / 100 device pixels, and the sent stroke is
// two client pixels wider on each side: the scaled points are truncated and the screen's
// magnification rounds, each moving an edge by up to a pixel, and neither may leave clear a
// device pixel that the screen showed hidden. Unchanged at 100.
int ScaleBlurWidth(int width);
