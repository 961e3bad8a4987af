#include "ui/window/tool_tip.h"

#include <commctrl.h>

namespace ui {
namespace {

// Long texts wrap at this width instead of running across the screen.
constexpr int kMaxTipWidth = 400;

// The size the tooltip control of every common-controls version takes (the full structure of
// newer headers is refused by version 5, which a host without a manifest gets).
TOOLINFOW ToolInfo(HWND owner, UINT_PTR id) {
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = owner;
  info.uId = id;
  return info;
}

void RegisterToolTipClass() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

}  // namespace

bool ToolTip::IsRelayed(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

bool ToolTip::Create(HWND owner) {
  if (tip_ && owner_ == owner && IsWindow(tip_.get())) return true;
  RegisterToolTipClass();
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  tip_.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr));
  owner_ = tip_ ? owner : nullptr;
  tool_id_ = 0;
  if (!tip_) return false;
  SendMessageW(tip_.get(), TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  return true;
}

void ToolTip::Cover(HWND owner, const Rect& area, const std::wstring& text) {
  if (text.empty() || area.IsEmpty() || !owner) return Remove();
  if (tool_id_ && owner == owner_ && area == area_ && text == text_) return;
  Remove();
  if (!Create(owner)) return;
  TOOLINFOW info = ToolInfo(owner, ++last_id_);
  info.rect = area.ToRECT();
  info.lpszText = const_cast<wchar_t*>(text.c_str());  // the control keeps its own copy
  if (!SendMessageW(tip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) return;
  tool_id_ = info.uId;
  area_ = area;
  text_ = text;
}

void ToolTip::Remove() {
  if (tool_id_ && tip_) {
    SendMessageW(tip_.get(), TTM_POP, 0, 0);
    TOOLINFOW info = ToolInfo(owner_, tool_id_);
    SendMessageW(tip_.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  tool_id_ = 0;
  area_ = Rect{};
  text_.clear();
}

void ToolTip::OwnerGone() {
  (void)tip_.release();  // its handle may soon name another window
  owner_ = nullptr;
  tool_id_ = 0;
  area_ = Rect{};
  text_.clear();
}

void ToolTip::Relay(HWND owner, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!tool_id_ || !tip_ || owner != owner_) return;
  MSG msg{};
  msg.hwnd = owner;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = static_cast<DWORD>(GetMessageTime());
  GetCursorPos(&msg.pt);
  SendMessageW(tip_.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

bool ToolTip::IsShown() const { return tip_ && IsWindowVisible(tip_.get()); }

RECT ToolTip::ScreenRect() const {
  RECT r{};
  if (tip_) GetWindowRect(tip_.get(), &r);
  return r;
}

}  // namespace ui
