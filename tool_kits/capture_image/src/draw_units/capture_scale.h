// The capture scale: how many device pixels, in percent, one client pixel of the capture
// window covers (100, or the user's DPI over 96 for a process that is not DPI-aware). The
// capture window settles it when it opens; draw units read it to scale what they draw onto
// the grab. Process-wide.
#pragma once

int CaptureScale();
void SetCaptureScale(int percent);

// `value` x CaptureScale() / 100, truncated toward zero.
int ScaleByCaptureScale(int value);
