#include "ui/window/window_impl_base.h"

#include "ui/core/global_manager.h"
#include "ui/core/resource_files.h"

namespace ui {

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

HWND WindowImplBase::CreateNativeWindow(HWND parent, const wchar_t* caption, DWORD style, DWORD ex_style,
                                        bool layered, const RECT& rect) {
  return CreateWindowWithClass(WindowClassName(), WindowClassStyle(), parent, caption, style, ex_style, layered,
                               rect);
}

LONG WindowImplBase::StyleWithoutCaption() const {
  return GetWindowLongW(GetHWND(), GWL_STYLE) & ~WS_CAPTION;
}

void WindowImplBase::PostCloseWithCode(UINT code) {
  if (GetHWND() && IsWindow(GetHWND())) RequestClose(code);
}

void WindowImplBase::OnWindowGone(HWND) {
  FireWindowClosed();
  DetachMessageFilter();
  ForgetControl();
}

void WindowImplBase::LoadLayout() {
  std::wstring folder = SkinFolder();
  SetImageFolder(folder);
  std::wstring relative = folder.empty() ? SkinFile() : folder + L"/" + SkinFile();
  std::string xml;
  if (!ResourceFiles::Read(relative, &xml)) {
    OutputDebugStringW((L"kit ui: layout not found: " + ResourceFiles::FullPath(relative)).c_str());
    return;
  }
  WindowLayoutInfo info;
  std::wstring error;
  auto root = LayoutBuilder::Build(
      xml, [this](const std::wstring& tag) { return MakeCustomControl(tag); }, &info, &error);
  if (!root) {
    OutputDebugStringW((L"kit ui: " + error + L" in " + relative).c_str());
    return;
  }
  SetCaptionArea(info.caption);
  SetSizeBox(info.sizebox);
  SetMinMaxInfo(info.min_size, info.max_size);
  SetShadowAttached(info.shadow_attached);
  SetRoundCorner(info.round_corner);
  SetRoot(std::move(root));
  RECT current{};
  GetWindowRect(GetHWND(), &current);
  Size size = info.size;
  if (size.cx <= 0) size.cx = std::max<int>(current.right - current.left, 1);
  if (size.cy <= 0) size.cy = std::max<int>(current.bottom - current.top, 1);
  ResizeForRoot(size);
  if (!info.title.empty() && GetWindowTextLengthW(GetHWND()) == 0) SetWindowTextW(GetHWND(), info.title.c_str());
}

void WindowImplBase::WireBuiltInButtons() {
  if (Control* close = LookupControl(L"closebtn")) {
    close->AttachEvent(kEventClick, [this](EventArgs*) {
      PostCloseWithCode(1);
      return true;
    });
  }
  const struct {
    const wchar_t* name;
    WPARAM command;
  } kCommands[] = {{L"minbtn", SC_MINIMIZE}, {L"maxbtn", SC_MAXIMIZE}, {L"restorebtn", SC_RESTORE}};
  for (const auto& entry : kCommands) {
    if (Control* button = LookupControl(entry.name)) {
      WPARAM command = entry.command;
      button->AttachEvent(kEventClick, [this, command](EventArgs*) {
        SendMessageW(GetHWND(), WM_SYSCOMMAND, command, 0);
        return true;
      });
    }
  }
  SyncMaxRestoreButtons();
}

void WindowImplBase::SyncMaxRestoreButtons() {
  Control* max_button = LookupControl(L"maxbtn");
  Control* restore_button = LookupControl(L"restorebtn");
  if (!max_button || !restore_button) return;
  bool zoomed = IsZoomed(GetHWND()) != FALSE;
  max_button->SetShown(!zoomed);
  restore_button->SetShown(zoomed);
}

LRESULT WindowImplBase::OnWmCreate(UINT, WPARAM, LPARAM, bool& handled) {
  SetWindowLongW(GetHWND(), GWL_STYLE, StyleWithoutCaption());
  SetWindowPos(GetHWND(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  AttachMessageFilter();
  LoadLayout();
  WireBuiltInButtons();
  OnLayoutReady();
  handled = true;
  return 0;
}

LRESULT WindowImplBase::OnWmClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnWmDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnWmSize(UINT, WPARAM, LPARAM, bool& handled) {
  SyncMaxRestoreButtons();
  handled = false;
  return 0;
}

#define KIT_PASS_THROUGH(name)                                              \
  LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, bool& handled) {       \
    handled = false;                                                        \
    return 0;                                                               \
  }
KIT_PASS_THROUGH(OnWmNcActivate)
KIT_PASS_THROUGH(OnWmNcCalcSize)
KIT_PASS_THROUGH(OnWmNcHitTest)
KIT_PASS_THROUGH(OnWmGetMinMaxInfo)
KIT_PASS_THROUGH(OnWmMouseWheel)
KIT_PASS_THROUGH(OnWmMouseHover)
KIT_PASS_THROUGH(OnWmChar)
KIT_PASS_THROUGH(OnWmSysCommand)
KIT_PASS_THROUGH(OnWmKeyDown)
KIT_PASS_THROUGH(OnWmKillFocus)
KIT_PASS_THROUGH(OnWmSetFocus)
KIT_PASS_THROUGH(OnWmLButtonDown)
KIT_PASS_THROUGH(OnWmLButtonUp)
KIT_PASS_THROUGH(OnWmMouseMove)
#undef KIT_PASS_THROUGH

LRESULT WindowImplBase::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // While the left button is down the window keeps the mouse, so a drag goes on wherever the
  // pointer goes and comes back, whoever handles the button.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) SetCapture(GetHWND());
  LRESULT result = RouteSingleMessage(message, wparam, lparam);
  if (message == WM_LBUTTONUP && GetHWND() && GetCapture() == GetHWND()) ReleaseCapture();
  return result;
}

LRESULT WindowImplBase::RouteSingleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE: result = OnWmCreate(message, wparam, lparam, handled); break;
    case WM_CLOSE:
      result = OnWmClose(message, wparam, lparam, handled);
      if (handled) OnCloseRefused();
      break;
    case WM_DESTROY: result = OnWmDestroy(message, wparam, lparam, handled); break;
    case WM_NCACTIVATE: result = OnWmNcActivate(message, wparam, lparam, handled); break;
    case WM_NCCALCSIZE: result = OnWmNcCalcSize(message, wparam, lparam, handled); break;
    case WM_NCHITTEST: result = OnWmNcHitTest(message, wparam, lparam, handled); break;
    case WM_GETMINMAXINFO: result = OnWmGetMinMaxInfo(message, wparam, lparam, handled); break;
    case WM_MOUSEWHEEL: result = OnWmMouseWheel(message, wparam, lparam, handled); break;
    case WM_MOUSEHOVER: result = OnWmMouseHover(message, wparam, lparam, handled); break;
    case WM_SIZE: result = OnWmSize(message, wparam, lparam, handled); break;
    case WM_CHAR: result = OnWmChar(message, wparam, lparam, handled); break;
    case WM_SYSCOMMAND: result = OnWmSysCommand(message, wparam, lparam, handled); break;
    case WM_KEYDOWN: result = OnWmKeyDown(message, wparam, lparam, handled); break;
    case WM_KILLFOCUS: result = OnWmKillFocus(message, wparam, lparam, handled); break;
    case WM_SETFOCUS: result = OnWmSetFocus(message, wparam, lparam, handled); break;
    case WM_LBUTTONDOWN: result = OnWmLButtonDown(message, wparam, lparam, handled); break;
    case WM_LBUTTONUP: result = OnWmLButtonUp(message, wparam, lparam, handled); break;
    case WM_MOUSEMOVE: result = OnWmMouseMove(message, wparam, lparam, handled); break;
    default: break;
  }
  if (handled) return result;
  return HandleWindowMessage(message, wparam, lparam);
}

}  // namespace ui
