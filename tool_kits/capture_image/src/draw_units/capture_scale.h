// The capture scale: how many device pixels, in percent, one client pixel of the capture
// window covers (100, or the user's DPI over 96 for a process that is not DPI-aware). The
// capture window settles it when it opens; draw units read it to scale what they draw onto
// the grab. Process-wide.
#pragma once

#include <windows.h>

int CaptureScale();
void SetCaptureScale(int percent);

// The capture window's client area and the screen's device pixels that it shows (the
// grab's size), both width and height. The system gives a process that is not DPI-aware a
// client area of the screen's size x 100 / scale, rounded: scaled back, its far edges can
// fall a device pixel short of the screen's or beyond it. With them given, the client area's
// right and bottom edges lie at the screen's own. A size of 0 gives nothing (so do the
// window's start and the tests that set only the scale).
void SetCaptureScreen(SIZE client, SIZE device);

// `value` x CaptureScale() / 100, truncated toward zero.
int ScaleByCaptureScale(int value);

// The device pixels that the selection `r` (client pixels, normalised, right and bottom
// inclusive) covers at the capture scale. One rule places every edge: a client column or row
// e begins at device e x scale / 100 (truncated), never beyond the screen's far edge, and the
// client area's far edge lies at the screen's far edge; the selection spans from where its
// first column and row begin to where the column and row after its last begin. So each
// device pixel belongs to one client pixel, and a selection that reaches the client area's
// last column or row takes the screen's last one. The crop of a send or save and every copy
// that its strokes paint with span exactly this, so no stroke along the selection's right or
// bottom edge reaches past the copy it paints with.
RECT ScaleSelection(const RECT& r);

// A blur stroke's width in device pixels for a stroke `width` client pixels wide: the screen
// magnifies each client pixel to CaptureScale() / 100 device pixels, and the sent stroke is
// two client pixels wider on each side: the scaled points are truncated and the screen's
// magnification rounds, each moving an edge by up to a pixel, and neither may leave clear a
// device pixel that the screen showed hidden. Unchanged at 100.
int ScaleBlurWidth(int width);
