#include "window_parenting.h"

namespace remowerk {
namespace {

BOOL CALLBACK ClipChildStylesProc(HWND window, LPARAM) {
  if (window) {
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    SetWindowLongW(window, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  }
  return TRUE;
}

}  // namespace

void ClipChildStyles(HWND parent) {
  if (parent) EnumChildWindows(parent, ClipChildStylesProc, 0);
}

void AdoptSessionWindow(HWND session_window, HWND parent) {
  ShowWindow(session_window, SW_HIDE);
  SetParent(session_window, nullptr);
  SetParent(session_window, parent);
}

}  // namespace remowerk
