// Win32 steps of setDesktopSessionVisible: placing the vendor's session window inside a
// window of the caller. The windows may belong to other threads; Windows delivers the
// resulting messages to them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace remowerk {

// The window named by the 32 bits that carry a window handle (the vendor's option 1, the
// client's native-window buffers). Window handles are 32-bit values on every Windows;
// 64-bit code sign-extends them.
inline HWND WindowFromBits(uint32_t bits) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(bits)));
}

// Gives every descendant of `parent` the styles WS_CLIPSIBLINGS and WS_CLIPCHILDREN, so
// that the session window and the caller's children do not paint over one another.
// `parent` must be a window (never null: that would reach every top-level window).
void ClipChildStyles(HWND parent);

// Hides the session window and makes it a child of `parent`.
void AdoptSessionWindow(HWND session_window, HWND parent);

}  // namespace remowerk
