// Events of the kit's controls. Input events (mouse, keys, focus) go to the control under
// the mouse or with the focus; notifications (click, select, unselect, text change, ...)
// are raised by the control and travel from it up to the root: first the handlers attached
// to the sender for that kind (or kEventAll), then the bubbled handlers of the sender and of
// each ancestor. A handler that returns false stops the travel.
//
// The numbers are this kit build's and are stable: 6 every kind, 29 click, 30 select,
// 31 unselect, 32 text changed.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Control;

enum EventType : int {
  kEventNone = 0,
  kEventKeyDown = 1,
  kEventKeyUp = 2,
  kEventChar = 3,
  kEventSystemKey = 4,
  kEventSetCursor = 5,
  kEventAll = 6,  // binds a handler to every kind
  kEventMouseEnter = 7,
  kEventMouseLeave = 8,
  kEventMouseMove = 9,
  kEventMouseHover = 10,
  kEventMouseButtonDown = 11,
  kEventMouseButtonUp = 12,
  kEventMouseDoubleClick = 13,
  kEventMouseRightButtonDown = 14,
  kEventMouseRightButtonUp = 15,
  kEventMouseMenu = 16,  // right button released over a control with menu="true"
  kEventMouseScrollWheel = 17,
  kEventSetFocus = 18,
  kEventKillFocus = 19,
  kEventWindowSize = 20,
  kEventWindowClose = 21,
  kEventVisibleChange = 22,
  kEventValueChange = 23,
  kEventTab = 24,
  kEventReturn = 25,
  kEventScrollChange = 26,
  kEventImeStartComposition = 27,
  kEventImeEndComposition = 28,
  kEventClick = 29,
  kEventSelect = 30,
  kEventUnSelect = 31,
  kEventTextChange = 32,
  kEventLast
};

struct EventArgs {
  EventType type = kEventNone;
  Control* sender = nullptr;
  POINT mouse_point{};  // window client coordinates
  wchar_t key = 0;      // virtual key (key events) or character (kEventChar)
  WORD key_state = 0;   // MK_* flags of mouse messages
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// Returns false to stop the event from travelling further.
using EventCallback = std::function<bool(EventArgs*)>;

}  // namespace ui
