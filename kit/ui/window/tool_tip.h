// ui::ToolTip: the tooltip of one kit window, the standard Win32 way. The kit draws its
// controls itself, so the window holds one tooltip control (TOOLTIPS_CLASS, a popup it owns)
// with at most one tool: the area of the control under the mouse whose tooltip text is not
// empty. The window relays its mouse messages; the tooltip control then shows the text once
// the mouse has rested on the area for the system's delay, and hides it when the mouse
// leaves, a button is pressed or the system's show time has passed.
//
// The tooltip control is made on first use and destroyed with the ToolTip (or with its owner
// window, whichever comes first). UI thread of the owner window.
#pragma once

#include <windows.h>

#include <string>

#include "base/win/scoped_handle.h"
#include "ui/core/geometry.h"

namespace ui {

class ToolTip {
 public:
  // The tool covers `area` (client coordinates of `owner`) and shows `text`. A change of
  // area or text makes a new tool, so the delay starts again; the same ones change nothing.
  // An empty text or area removes the tool.
  void Cover(HWND owner, const Rect& area, const std::wstring& text);
  // Hides the text and removes the tool.
  void Remove();
  // The owner window has been destroyed, and the tooltip control with it: forgets both.
  void OwnerGone();
  // A mouse message of the owner window (client coordinates), after the window has handled
  // it: the tooltip control times its delay from these.
  void Relay(HWND owner, UINT message, WPARAM wparam, LPARAM lparam);

  // The current tool's text (empty without a tool), whether the tooltip shows now and where
  // (screen coordinates).
  const std::wstring& Text() const { return text_; }
  bool IsShown() const;
  RECT ScreenRect() const;
  // The tooltip control (null until the first tool).
  HWND Handle() const { return tip_.get(); }

  // Mouse messages that the tooltip control times its delay from.
  static bool IsRelayed(UINT message);

 private:
  bool Create(HWND owner);

  nbase::win::ScopedWindow tip_;
  HWND owner_ = nullptr;
  UINT_PTR tool_id_ = 0;  // 0 while there is no tool; each new tool takes the next id
  UINT_PTR last_id_ = 0;
  Rect area_;
  std::wstring text_;
};

}  // namespace ui
