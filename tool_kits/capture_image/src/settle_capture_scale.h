// Settling the capture scale (draw_units/capture_scale.h holds it) as a capture window
// starts: 100, or, for a process that is not DPI-aware while the kit's DPI adaption is off,
// the user's "AppliedDPI" x 100 / 96. UI thread.
#pragma once

#include "draw_units/capture_scale.h"

// Settles the scale as a capture window starts: while the kit's DPI adaption is off, asks
// whether the process is DPI-aware (GetProcessDpiAwarenessInternal, else IsProcessDPIAware;
// from Vista on) and records the answer as the kit's adaption flag; when it is still off,
// the scale follows the registry's AppliedDPI (96 when missing or below 1). Returns the scale.
int SettleCaptureScale();

// The scale for an AppliedDPI value: dpi x 100 / 96 in integers (120 gives 125); 100 for a
// value below 1.
int ScaleForAppliedDpi(int applied_dpi);
