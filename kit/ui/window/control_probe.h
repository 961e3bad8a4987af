// Test probe: when the environment variable KIT_UI_PROBE_DIR names a folder, every kit
// window writes "<folder>\<window handle>.json" after it paints or changes its enabled
// state or position, and marks the file "alive": false after its last message. The file
// tells tests where each named control is on the screen and what it shows:
//   {"hwnd": 1234, "class": "MsgForm", "title": "...", "alive": true, "enabled": true,
//    "visible": true, "iconic": false, "owner": 0, "rect": [l, t, r, b], "root": [l, t, r, b],
//    "paints": n, "last_paint_pixels": n, "last_paint_us": n, "first_present_ms": unix ms,
//    "tooltip": null (never used) | {"text": "..." (the tool's; "" without one), "shown": true,
//                "rect": [l, t, r, b] (screen)},
//    "controls": [{"name": "button_1", "kind": "Button", "rect": [l, t, r, b] (screen),
//                  "shown": true, "enabled": true, "text": "...", ...}, ...]}
// The last record of a window: {"hwnd": 1234, "class": "...", "alive": false, "pid": n,
//    "close_requested_ms": unix ms of the first close request (0 without one),
//    "gone_ms": unix ms of its last message, "controls": []}.
// Without the variable nothing is written. UI thread.
//
// A record replaces the previous one by a rename, which Wine refuses while a reader holds the
// old file open (tests read these files many times a second): the old record would then stay
// for good. WriteControlProbe says so, for its caller to write again later; WriteGoneProbe,
// which has no window left to try again, retries for a while itself.
#pragma once

#include <windows.h>

namespace ui {

class Window;

// False when the record could not be put in place (a reader held the old one open).
bool WriteControlProbe(const Window& window);
void WriteGoneProbe(HWND hwnd, unsigned long long close_requested_ms);
// The probe's clock: wall-clock Unix milliseconds.
unsigned long long ProbeClockNow();

}  // namespace ui
