/*
 * Implements ui::Window, a native window whose procedure finds its object through GWLP_USERDATA
 * and routes each message to it; the object then lays out, paints and feeds input to a tree of
 * controls owned through root_. Invalidations go into the native update region, or for layered
 * windows into dirty_, which a posted repaint message flushes. Arrange compares each control's
 * visible area with the one stored at the last layout to decide what to repaint. Paints go through
 * a back buffer and are presented by BitBlt or UpdateLayeredWindow. Hover, press and focus are raw
 * pointers into the tree, so every path that removes controls clears them first.
 */
#include "ui/window/window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/control/box.h"
#include "ui/control/rich_edit.h"
#include "ui/window/control_probe.h"

namespace ui {
namespace {

// Width in pixels of the drop shadow on each side of a layered window that has its shadow
// attached; it is also the number of translucent layers that PaintShadow stacks.
constexpr int kShadowSize = 12;

// Registered once on first use through the static initialiser. It coalesces repaint requests:
// ScheduleRepaint posts it at most once, until HandleWindowMessage clears repaint_posted_.
UINT RepaintMessage() {
  static const UINT message = RegisterWindowMessageW(L"KitUiRepaint");
  return message;
}

// Posted when the tooltip shows or hides: it is shown (or hidden) only after its notification.
UINT ProbeMessage() {
  static const UINT message = RegisterWindowMessageW(L"KitUiProbe");
  return message;
}

// GET_X_LPARAM and GET_Y_LPARAM sign-extend the words, so points left of or above the client
// origin come out negative rather than as large positive values.
POINT PointFromLParam(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// The module that carries this code: a program's executable, or a DLL that runs kit windows.
HINSTANCE KitModule() {
  // FROM_ADDRESS asks for the module that contains this function's code, and UNCHANGED_REFCOUNT
  // leaves its reference count alone, so nothing has to be freed. If the lookup fails, the process
  // executable is used.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&KitModule), &module);
  return module ? module : GetModuleHandleW(nullptr);
}

// Raw performance-counter ticks; CountPaint divides a difference of these by the counter frequency
// to get microseconds.
LONGLONG PerformanceNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Where `control` shows: its rectangle within every ancestor's, empty while hidden.
Rect VisibleArea(const Control* control) {
  // When IsShownInTree is false the area is empty, so Arrange treats showing or hiding a control
  // as a move that invalidates its old or new place.
  if (!control->IsShownInTree()) return {};
  Rect area = control->Bounds();
  // Clips against each ancestor's bounds in turn and stops once the result is empty. E.g. bounds
  // {0,0,200,50} inside a parent {0,0,120,300} give {0,0,120,50}.
  for (const Control* c = control->Parent(); c && !area.IsEmpty(); c = c->Parent()) area = area.Intersect(c->Bounds());
  return area;
}

}  // namespace

Window::Window() = default;

// The message filter is removed first, so the loop stops calling this object. The controls go
// while hwnd_ is still set, so their timers can still be killed.
Window::~Window() {
  DetachMessageFilter();
  ForgetControl();
  if (hwnd_ && IsWindow(hwnd_)) {
    // Destroyed while the native window lives (an owner that never showed it): detach first
    // so the window procedure no longer reaches this object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

// Registers the class only when GetClassInfoExW finds none for this module, so later windows with
// the same name reuse the first registration's class_style. A failed registration returns null
// before any window exists.
HWND Window::CreateWindowWithClass(const std::wstring& class_name, UINT class_style, HWND parent,
                                   const wchar_t* caption, DWORD style, DWORD ex_style, bool layered,
                                   const RECT& rect) {
  HINSTANCE instance = KitModule();
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(instance, class_name.c_str(), &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = class_style;
    wc.lpfnWndProc = StaticWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = class_name.c_str();
    if (!RegisterClassExW(&wc)) return nullptr;
  }
  // Set before CreateWindowExW, because messages sent during creation, such as WM_SIZE and
  // WM_SHOWWINDOW, already branch on layered_.
  layered_ = layered;
  if (layered) ex_style |= WS_EX_LAYERED;
  // Marks the span of CreateWindowExW. If creation fails and WM_NCDESTROY arrives inside it,
  // StaticWindowProc skips OnWindowGone, so the caller, which still owns the object, does not see
  // it deleted.
  creating_ = true;
  HWND hwnd = CreateWindowExW(ex_style, class_name.c_str(), caption ? caption : L"", style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, this);
  creating_ = false;
  return hwnd;
}

// Messages that arrive before WM_NCCREATE, or after the userdata slot has been cleared, have no
// object and go straight to DefWindowProcW.
LRESULT CALLBACK Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    self = static_cast<Window*>(create->lpCreateParams);
    if (self) {
      // hwnd_ is set here, before CreateWindowExW returns, so handlers of creation-time messages
      // can already use it.
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  // No C++ exception may leave a window procedure.
  try {
    if (message == WM_NCDESTROY) {
      // The window still handles WM_NCDESTROY itself before it is unlinked. Afterwards the
      // userdata slot is zeroed, and hwnd_ is nulled so later timer and invalidate calls do
      // nothing.
      LRESULT result = self->RouteWindowMessage(message, wparam, lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      self->tool_tip_.OwnerGone();  // the system destroyed it with its owner
      // Records the window's end for the test probe, with the time of the first close request (0
      // when there was none).
      WriteGoneProbe(hwnd, self->close_requested_unix_ms_);
      if (!self->creating_) self->OnWindowGone(hwnd);  // may delete self
      // Returns the local result, since self may have been deleted by OnWindowGone.
      return result;
    }
    LRESULT result = self->RouteWindowMessage(message, wparam, lparam);
    // After the window has seen the message, so that the tool of a control the mouse just
    // entered is in place; a handler may have ended the window meanwhile.
    const bool still_here = GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(self);
    if (still_here && ToolTip::IsRelayed(message)) self->tool_tip_.Relay(hwnd, message, wparam, lparam);
    return result;
  } catch (...) {
    // A thrown exception falls back to default handling, so the message still gets a result the
    // system accepts.
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// The base routing is just the kit's own handling. Overrides that pass messages on should end in
// HandleWindowMessage, or painting and input stop working.
LRESULT Window::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return HandleWindowMessage(message, wparam, lparam);
}

// Empty by default, so the kit never deletes a window that does not override it.
void Window::OnWindowGone(HWND) {}

// The old tree is destroyed before the new one is attached, so hover, focus and timers never point
// into the old tree. The layout waits for the repaint message.
void Window::SetRoot(std::unique_ptr<Control> root) {
  ForgetControl();
  root_ = std::move(root);
  if (root_) root_->AttachTo(this, nullptr);
  ArrangeSoon();
}

// Drops every timer and pointer into the tree before the tree is destroyed. The tree is moved into
// a local first, so root_ is already null if a control's destructor calls back into the window.
void Window::ForgetControl() {
  for (auto& [id, entry] : timers_) {
    if (hwnd_) KillTimer(hwnd_, id);
  }
  timers_.clear();
  hot_ = pressed_ = focus_ = nullptr;
  tool_tip_.Remove();
  std::unique_ptr<Control> root = std::move(root_);
  root.reset();
}

// Tears down like ForgetControl, but the tree survives: AttachTo(nullptr, nullptr) unlinks it from
// this window before it is handed to the caller.
std::unique_ptr<Control> Window::ReleaseRoot() {
  for (auto& [id, entry] : timers_) {
    if (hwnd_) KillTimer(hwnd_, id);
  }
  timers_.clear();
  hot_ = pressed_ = focus_ = nullptr;
  tool_tip_.Remove();
  std::unique_ptr<Control> root = std::move(root_);
  if (root) root->AttachTo(nullptr, nullptr);
  return root;
}

Control* Window::LookupControl(const std::wstring& name) const {
  // An empty name matches nothing rather than searching the tree.
  return root_ && !name.empty() ? root_->FindByName(name) : nullptr;
}

Control* Window::LookupControlUnder(Control* under, const std::wstring& name) {
  return under && !name.empty() ? under->FindByName(name) : nullptr;
}

// EnumThreadWindows callback. It keeps only windows whose procedure is this class's and whose
// userdata still holds an object, meaning kit windows not yet unlinked. Returning TRUE continues
// the enumeration.
BOOL CALLBACK Window::CollectKitWindow(HWND hwnd, LPARAM list) {
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &Window::StaticWindowProc &&
      GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  }
  return TRUE;
}

int Window::DestroyWindowsOfThisThread() {
  // Collects first and destroys afterwards, so no window is destroyed while EnumThreadWindows is
  // still walking the thread's windows.
  std::vector<HWND> ours;
  EnumThreadWindows(GetCurrentThreadId(), &Window::CollectKitWindow, reinterpret_cast<LPARAM>(&ours));
  int destroyed = 0;
  for (HWND hwnd : ours) {
    // An earlier window's end may have taken this one along (an owned window).
    if (IsWindow(hwnd) && DestroyWindow(hwnd)) ++destroyed;
  }
  return destroyed;
}

void Window::BindRootHandler(EventCallback handler, EventType type) {
  // Without a root nothing is bound, so a handler bound before SetRoot is dropped.
  if (root_) root_->AttachBubbledEvent(type, std::move(handler));
}

Rect Window::ClientArea() const {
  RECT rc{};
  // Without a native window rc stays zero. The resulting empty rect makes InvalidateArea and
  // PaintRects return early.
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return Rect::FromRECT(rc);
}

// E.g. a 424 by 324 client with a 12-pixel shadow gives a 400 by 300 root area that starts at
// (12,12).
Rect Window::RootArea() const { return ClientArea().Deflated(shadow_); }

void Window::InvalidateArea(const Rect& rect) {
  if (!hwnd_) return;
  // Clipping to the client area first means invalidations that fall off-screen do nothing.
  Rect r = rect.Intersect(ClientArea());
  if (r.IsEmpty()) return;
  // Layered windows collect rectangles in dirty_, and PaintNow flushes them on the repaint
  // message. Other windows use the native update region, with FALSE so the background is not
  // erased.
  if (layered_) {
    dirty_.Add(r);
    ScheduleRepaint();
  } else {
    RECT rc = r.ToRECT();
    InvalidateRect(hwnd_, &rc, FALSE);
  }
}

void Window::InvalidateAll() { InvalidateArea(ClientArea()); }

void Window::ArrangeSoon() {
  // Only marks the layout as stale; Arrange runs when the repaint message arrives, so many changes
  // made within one message cost a single layout.
  layout_dirty_ = true;
  ScheduleRepaint();
}

void Window::ScheduleRepaint() {
  // repaint_posted_ is set only when the post succeeds, so after a failed post the next call tries
  // again.
  if (hwnd_ && !repaint_posted_ && PostMessageW(hwnd_, RepaintMessage(), 0, 0)) repaint_posted_ = true;
}

bool Window::OwnsControl(const Control* ancestor, const Control* control) const {
  // Walks up from `control` through its parents, so a control counts as owned by itself.
  for (const Control* c = control; c; c = c->Parent()) {
    if (c == ancestor) return true;
  }
  return false;
}

// Clears each raw pointer into a subtree that is leaving view or being destroyed, before it can
// dangle. Hover goes first with a tooltip sync, then the press with capture released, then the
// repaint of destroyed areas, then focus, then timers.
void Window::OnControlDetached(Control* control, bool destroying) {
  if (!control) return;
  if (hot_ && OwnsControl(control, hot_)) {
    hot_ = nullptr;
    SyncToolTip();
  }
  if (pressed_ && OwnsControl(control, pressed_)) {
    pressed_ = nullptr;
    if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
  }
  if (destroying) {
    // What the control and its subtree covered must be painted over.
    std::vector<Control*> going;
    control->CollectControls(&going);
    // arranged_area_ is each control's visible area as of the last Arrange, so this repaints
    // exactly where the subtree last showed.
    for (Control* c : going) InvalidateArea(c->arranged_area_);
  }
  if (focus_ && OwnsControl(control, focus_)) {
    Control* old = focus_;
    // focus_ is cleared before the kill-focus event, so its handler already sees the control
    // unfocused.
    focus_ = nullptr;
    // A control that is going away gets no event; a hidden or disabled one loses its focus.
    if (!destroying) {
      EventArgs args = MakeArgs(kEventKillFocus, old, POINT{}, 0, 0);
      old->DeliverInput(args);
    }
  }
  // Stops timers owned by any control in the subtree; timers with a null owner are kept. erase
  // returns the next element, so the loop goes on from there.
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.owner && OwnsControl(control, it->second.owner)) {
      if (hwnd_) KillTimer(hwnd_, it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

// focus_ changes before either event. If the kill-focus handler moves focus elsewhere, focus_ no
// longer equals `control` and no set-focus event is sent.
void Window::SetFocusedControl(Control* control) {
  if (focus_ == control) return;
  Control* old = focus_;
  focus_ = control;
  if (old) {
    EventArgs args = MakeArgs(kEventKillFocus, old, POINT{}, 0, 0);
    old->DeliverInput(args);
  }
  if (control && focus_ == control) {
    EventArgs args = MakeArgs(kEventSetFocus, control, POINT{}, 0, 0);
    control->DeliverInput(args);
  }
}

// Ids come from next_timer_id_, so the first is 0x4B01, above kCloseFadeTimer and
// kProbeRetryTimer. Returns 0 without a window or when SetTimer fails; the entry is stored only
// after SetTimer succeeds.
UINT_PTR Window::StartTimer(Control* owner, UINT milliseconds, std::function<void()> tick) {
  if (!hwnd_) return 0;
  UINT_PTR id = ++next_timer_id_;
  if (!SetTimer(hwnd_, id, milliseconds, nullptr)) return 0;
  timers_[id] = TimerEntry{owner, std::move(tick)};
  return id;
}

void Window::StopTimer(UINT_PTR id) {
  // Unknown ids, including 0 from a failed StartTimer, are ignored.
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  if (hwnd_) KillTimer(hwnd_, id);
  timers_.erase(it);
}

// Matches the owner exactly. OnControlDetached, by contrast, also stops the timers of descendants.
void Window::StopTimersOf(Control* owner) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.owner == owner) {
      if (hwnd_) KillTimer(hwnd_, it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void Window::ResizeForRoot(Size size) {
  if (!hwnd_) return;
  // The shadow exists only for a layered window with the shadow attached. E.g. a 400 by 300 root
  // then makes a 424 by 324 window; without it the window is 400 by 300.
  shadow_ = (layered_ && shadow_attached_) ? Edges{kShadowSize, kShadowSize, kShadowSize, kShadowSize} : Edges{};
  int w = size.cx + shadow_.left + shadow_.right;
  int h = size.cy + shadow_.top + shadow_.bottom;
  SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ArrangeSoon();
}

// Centres on the owner's window rect when the owner is visible and not minimised, otherwise on the
// work area of the monitor nearest the owner or this window. The result is then clamped into that
// work area.
void Window::CentreOverOwner() {
  if (!hwnd_) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  int w = window.right - window.left;
  int h = window.bottom - window.top;
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  HMONITOR monitor = MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  RECT work = info.rcWork;
  RECT centre_on = work;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centre_on);
  int x = centre_on.left + ((centre_on.right - centre_on.left) - w) / 2;
  int y = centre_on.top + ((centre_on.bottom - centre_on.top) - h) / 2;
  // min keeps the right edge inside and max the left, applied last, so a window wider than the
  // work area sticks to its left edge. E.g. work 0..1920, w 600, x 1500 gives min(1500, 1320) =
  // 1320.
  x = std::max<int>(work.left, std::min<int>(x, work.right - w));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::ShowNativeWindow(bool show, bool activate) {
  if (!hwnd_) return;
  // SW_SHOWNOACTIVATE leaves activation where it is; when hiding, `activate` is ignored.
  ShowWindow(hwnd_, show ? (activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void Window::MoveWindowTopmost(const RECT& rect, UINT flags) {
  if (!hwnd_) return;
  // The caller's flags, such as SWP_NOACTIVATE, pass through unchanged next to HWND_TOPMOST.
  SetWindowPos(hwnd_, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

void Window::AttachWindowClosed(std::function<void()> callback) { closed_callbacks_.push_back(std::move(callback)); }

void Window::FireWindowClosed() {
  // The list is moved out and cleared first, so each callback runs once. A callback that attaches
  // another adds it to the fresh list for a later call rather than this round.
  auto callbacks = std::move(closed_callbacks_);
  closed_callbacks_.clear();
  for (auto& callback : callbacks) {
    if (callback) callback();
  }
}

void Window::AttachMessageFilter() {
  // filter_loop_ makes a second call do nothing. When the thread has no UI loop, nothing is
  // attached and a later attach can try again.
  if (filter_loop_) return;
  filter_loop_ = nbase::UIMessageLoop::current();
  if (filter_loop_) filter_loop_->AddMessageFilter(this);
}

void Window::DetachMessageFilter() {
  if (!filter_loop_) return;
  // Only while that loop still runs on this thread; a loop that ended took its list along.
  if (nbase::UIMessageLoop::current() == filter_loop_) filter_loop_->RemoveMessageFilter(this);
  filter_loop_ = nullptr;
}

void Window::Arrange() {
  // Cleared before placing, so an ArrangeSoon made during placement schedules another pass instead
  // of being lost.
  layout_dirty_ = false;
  if (!root_) return;
  root_->PlaceAt(RootArea());
  std::vector<Control*> all;
  root_->CollectControls(&all);
  for (Control* c : all) {
    Rect now = VisibleArea(c);
    if (now == c->arranged_area_) continue;
    // Before the first arrangement nothing has been painted, so per-control invalidation is
    // skipped and InvalidateAll below covers everything.
    if (arranged_once_) InvalidateMoved(c, c->arranged_area_, now);
    c->arranged_area_ = now;
  }
  if (!arranged_once_) {
    arranged_once_ = true;
    InvalidateAll();
  }
  SyncToolTip();  // the control under the mouse may have moved
}

void Window::InvalidateMoved(Control* control, const Rect& before, const Rect& after) {
  // OwnPaintCover says how the control paints: nothing, one uniform fill, or content that moves
  // with it.
  switch (control->OwnPaintCover()) {
    case PaintCover::kNothing:
      return;
    case PaintCover::kFill:
      // The area covered before and after shows the same fill: only the rest changes.
      for (const Rect& r : SubtractRect(before, after)) InvalidateArea(r);
      for (const Rect& r : SubtractRect(after, before)) InvalidateArea(r);
      return;
    case PaintCover::kContent:
      // Content moves with the control, so both whole rectangles repaint.
      InvalidateArea(before);
      InvalidateArea(after);
      return;
  }
}

void Window::PaintShadow(Painter& painter) {
  if (shadow_.IsZero()) return;
  Rect root = RootArea();
  // A soft shadow: stacked translucent rounded rectangles, slightly lower than the window.
  for (int i = kShadowSize; i >= 1; --i) {
    Rect layer = root.Inflated({i, i - 2, i, i + 2});
    int alpha = 3 + (kShadowSize - i) / 3;
    painter.FillRoundRect(layer, i + round_corner_, static_cast<Colour>(alpha) << 24);
  }
}

void Window::PrepareBackBuffer(Size size) {
  // Skips empty sizes and a buffer that already has this size. prepared_buffer_ is set only on a
  // successful resize.
  if (size.cx <= 0 || size.cy <= 0 || (target_.width() == size.cx && target_.height() == size.cy)) return;
  if (target_.Resize(size.cx, size.cy)) {
    target_.CommitPagesAhead();
    prepared_buffer_ = true;
  }
}

// Waits for pages committed ahead before touching the buffer. A buffer of the wrong size is remade
// and the whole client replaces `rects`; a failed resize returns false, so nothing is presented.
bool Window::PaintRects(std::vector<Rect>* rects) {
  Rect client = ClientArea();
  if (client.IsEmpty()) return false;
  target_.WaitForPages();
  if (prepared_buffer_) {
    // Made ahead, so it holds nothing yet: it is painted whole.
    prepared_buffer_ = false;
    // If the client size no longer matches the prepared buffer, the resize branch below repaints
    // everything instead.
    if (target_.width() == client.Width() && target_.height() == client.Height()) rects->assign(1, client);
  }
  if (target_.width() != client.Width() || target_.height() != client.Height()) {
    if (!target_.Resize(client.Width(), client.Height())) return false;
    rects->assign(1, client);  // a new buffer holds nothing yet
  }
  for (const Rect& dirty : *rects) PaintInto(dirty);
  return true;
}

// Each dirty rect is painted from scratch under a clip to that rect: cleared to transparent on
// layered windows, then the shadow, then the tree clipped to the root's bounds.
void Window::PaintInto(const Rect& dirty) {
  Painter painter(target_, dirty);
  if (layered_) painter.Clear(dirty);
  else painter.FillRect(dirty, 0xFFFFFFFF);  // an opaque window shows no holes
  PaintShadow(painter);
  if (root_ && root_->IsShown()) {
    Painter::ClipScope scope(painter, root_->Bounds());
    root_->PaintControl(painter);
  }
}

// Layered windows push the whole buffer through UpdateLayeredWindow at the window's screen
// position, with fade_.alpha as constant alpha on top of per-pixel alpha. Other windows copy each
// rect from the buffer to the paint DC; with a null DC they present nothing.
void Window::Present(HDC target_dc, const std::vector<Rect>& rects) {
  // Records only the first present; 0 means not presented yet.
  if (paint_stats_.first_present_unix_ms == 0) paint_stats_.first_present_unix_ms = ProbeClockNow();
  // A buffer made ahead may still have its pages committed (a fade before the first paint).
  target_.WaitForPages();
  if (layered_) {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    SIZE size{target_.width(), target_.height()};
    POINT source{0, 0};
    POINT position{window.left, window.top};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, fade_.alpha, AC_SRC_ALPHA};
    nbase::win::ScopedWindowDc screen(nullptr);
    UpdateLayeredWindow(hwnd_, screen.get(), &position, &size, target_.dc(), &source, 0, &blend, ULW_ALPHA);
  } else if (target_dc) {
    for (const Rect& dirty : rects) {
      BitBlt(target_dc, dirty.left, dirty.top, dirty.Width(), dirty.Height(), target_.dc(), dirty.left, dirty.top,
             SRCCOPY);
    }
  }
}

// Pixels are the sum of the rects' areas. Elapsed ticks times 1,000,000 over the frequency give
// microseconds, e.g. 30,000 ticks at 10 MHz give 3000; a zero frequency gives 0.
void Window::CountPaint(const std::vector<Rect>& rects, LONGLONG started) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  unsigned long long pixels = 0;
  for (const Rect& r : rects) pixels += static_cast<unsigned long long>(r.Width()) * r.Height();
  ++paint_stats_.paints;
  paint_stats_.last_pixels = pixels;
  paint_stats_.last_microseconds =
      frequency.QuadPart ? static_cast<unsigned long long>((PerformanceNow() - started) * 1000000 / frequency.QuadPart) : 0;
  if (paint_stats_.paints == 1) paint_stats_.first_microseconds = paint_stats_.last_microseconds;
}

// Arrange runs before Take, because it adds what moved to dirty_. Without dirty rects nothing is
// painted, counted or reported to the probe.
void Window::PaintNow() {
  if (!hwnd_) return;
  const LONGLONG started = PerformanceNow();
  if (layout_dirty_) Arrange();
  std::vector<Rect> rects = dirty_.Take();
  if (rects.empty()) return;
  if (!PaintRects(&rects)) return;
  Present(nullptr, rects);
  CountPaint(rects, started);
  painted_ = true;
  RefreshProbe();
}

// Reads the update region without validating it (FALSE), before BeginPaint takes it. The region's
// size is queried, its data copied out, and its rectangles merged through DirtyRects. ERROR and
// NULLREGION both give an empty list.
std::vector<Rect> Window::UpdateRects() const {
  std::vector<Rect> rects;
  nbase::win::ScopedGdiObject region(CreateRectRgn(0, 0, 0, 0));
  if (!region || GetUpdateRgn(hwnd_, static_cast<HRGN>(region.get()), FALSE) <= NULLREGION) return rects;
  DWORD size = GetRegionData(static_cast<HRGN>(region.get()), 0, nullptr);
  if (size == 0) return rects;
  std::vector<unsigned char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (!GetRegionData(static_cast<HRGN>(region.get()), size, data)) return rects;
  const RECT* parts = reinterpret_cast<const RECT*>(data->Buffer);
  DirtyRects merged;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) merged.Add(Rect::FromRECT(parts[i]));
  return merged.Take();
}

void Window::RefreshProbe() {
  // Before the first paint the controls have no places yet: tests would see nothing.
  if (!hwnd_ || !painted_) return;
  // A record refused while a test reads the old one is written again shortly; until then
  // the test would see the window as it was.
  if (!WriteControlProbe(*this)) SetTimer(hwnd_, kProbeRetryTimer, kProbeRetryMs, nullptr);
}

// Order: the size box wins when the window has WS_THICKFRAME and is not maximised, then points
// outside the client give HTNOWHERE, then the caption strip, then HTCLIENT. Edges are measured
// inward from the root area, so the shadow counts as edge: root left 12 and sizebox left 4 make x
// 0 to 15 a left edge.
LRESULT Window::HitTest(POINT screen_point) {
  POINT pt = screen_point;
  ScreenToClient(hwnd_, &pt);
  Rect client = ClientArea();
  Rect root = RootArea();
  LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if ((style & WS_THICKFRAME) && !IsZoomed(hwnd_) && !sizebox_.IsZero()) {
    bool left = pt.x < root.left + sizebox_.left;
    bool right = pt.x >= root.right - sizebox_.right;
    bool top = pt.y < root.top + sizebox_.top;
    bool bottom = pt.y >= root.bottom - sizebox_.bottom;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  if (!client.Contains(pt)) return HTNOWHERE;
  // A caption bottom of 0 turns the strip off. The strip spans caption_.top to caption_.bottom
  // below the root's top, inset by caption_.left and caption_.right. Over an interactive control
  // the point stays HTCLIENT, so that control still gets clicks.
  if (caption_.bottom > 0) {
    Rect caption{root.left + caption_.left, root.top + caption_.top, root.right - caption_.right,
                 root.top + caption_.bottom};
    if (caption.Contains(pt)) {
      Control* under = root_ ? root_->FindControlAt(pt) : nullptr;
      if (!under || !under->IsInteractive()) return HTCAPTION;
    }
  }
  return HTCLIENT;
}

EventArgs Window::MakeArgs(EventType type, Control* sender, POINT pt, WPARAM wparam, LPARAM lparam) const {
  EventArgs args;
  args.type = type;
  args.sender = sender;
  args.mouse_point = pt;
  args.wparam = wparam;
  args.lparam = lparam;
  // For mouse messages the low word of wparam holds the MK_ key flags; OnKey sets this back to 0.
  args.key_state = static_cast<WORD>(wparam);
  return args;
}

void Window::UpdateHot(Control* under) {
  // Disabled controls are never hot. hot_ changes before the events, and if the leave handler
  // changes it, the enter event is skipped.
  if (under && !under->IsEnabledInTree()) under = nullptr;
  if (under == hot_) return;
  Control* old = hot_;
  hot_ = under;
  if (old) {
    old->SetHot(false);
    EventArgs args = MakeArgs(kEventMouseLeave, old, POINT{}, 0, 0);
    old->DeliverInput(args);
  }
  if (under && hot_ == under) {
    under->SetHot(true);
    EventArgs args = MakeArgs(kEventMouseEnter, under, POINT{}, 0, 0);
    under->DeliverInput(args);
  }
  SyncToolTip();
}

void Window::SyncToolTip() {
  if (!hot_ || !hwnd_) return tool_tip_.Remove();
  tool_tip_.Cover(hwnd_, VisibleArea(hot_), hot_->ToolTipText());
}

void Window::OnMouseMove(POINT pt, WPARAM keys) {
  // TME_LEAVE ends with each WM_MOUSELEAVE and must be asked for again; mouse_tracking_ keeps it
  // from being requested on every move.
  if (!mouse_tracking_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    mouse_tracking_ = TrackMouseEvent(&track) != FALSE;
  }
  Control* under = root_ ? root_->FindControlAt(pt) : nullptr;
  // While a control is pressed, moves go only to it, and hover does not change until the button is
  // released.
  if (pressed_) {
    // While pressed, only the pressed control is hot, and only while the mouse is over it.
    pressed_->SetHot(pressed_->Bounds().Contains(pt));
    EventArgs args = MakeArgs(kEventMouseMove, pressed_, pt, keys, 0);
    pressed_->DeliverInput(args);
    return;
  }
  UpdateHot(under);
  if (under && under->IsEnabledInTree()) {
    EventArgs args = MakeArgs(kEventMouseMove, under, pt, keys, 0);
    under->DeliverInput(args);
  }
}

// Left down or double-click focuses the control under the mouse if it takes keyboard focus,
// otherwise clears focus, then presses the control and captures the mouse. Left up goes to
// whichever control was pressed, even if the mouse has left it.
void Window::OnMouseButton(UINT message, POINT pt, WPARAM keys) {
  Control* under = root_ ? root_->FindControlAt(pt) : nullptr;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (under && under->IsKeyboardEnabled() && under->IsEnabledInTree()) SetFocusedControl(under);
      else SetFocusedControl(nullptr);
      if (!under || !under->IsEnabledInTree()) return;
      pressed_ = under;
      SetCapture(hwnd_);
      under->SetPushed(true);
      under->SetHot(true);
      EventArgs args = MakeArgs(message == WM_LBUTTONDBLCLK ? kEventMouseDoubleClick : kEventMouseButtonDown,
                                under, pt, keys, 0);
      under->DeliverInput(args);
      break;
    }
    case WM_LBUTTONUP: {
      Control* pressed = pressed_;
      pressed_ = nullptr;
      // pressed_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends finds no
      // pressed control to cancel.
      if (GetCapture() == hwnd_) ReleaseCapture();
      if (!pressed) return;
      pressed->SetPushed(false);
      EventArgs args = MakeArgs(kEventMouseButtonUp, pressed, pt, keys, 0);
      pressed->DeliverInput(args);
      // The control may be gone now (a handler removed it); look the hover up afresh.
      Control* now_under = root_ ? root_->FindControlAt(pt) : nullptr;
      UpdateHot(now_under);
      break;
    }
    case WM_RBUTTONDOWN:
      if (under && under->IsEnabledInTree()) {
        EventArgs args = MakeArgs(kEventMouseRightButtonDown, under, pt, keys, 0);
        under->DeliverInput(args);
      }
      break;
    case WM_RBUTTONUP:
      if (under && under->IsEnabledInTree()) {
        EventArgs args = MakeArgs(kEventMouseRightButtonUp, under, pt, keys, 0);
        under->DeliverInput(args);
        // kEventMouseMenu goes only to the nearest control or ancestor that WantsMenu, and is
        // raised rather than delivered.
        for (Control* c = under; c; c = c->Parent()) {
          if (c->WantsMenu()) {
            EventArgs menu = MakeArgs(kEventMouseMenu, c, pt, keys, 0);
            c->RaiseEvent(menu);
            break;
          }
        }
      }
      break;
    default:
      break;
  }
}

// Wheel coordinates arrive in screen space, unlike the other mouse messages. Only an enabled
// RichEdit that accepts the wheel, under the mouse or an ancestor of it, gets the event.
void Window::OnMouseWheel(POINT screen_point, WPARAM wparam) {
  POINT pt = screen_point;
  ScreenToClient(hwnd_, &pt);
  Control* under = root_ ? root_->FindControlAt(pt) : nullptr;
  for (Control* c = under; c; c = c->Parent()) {
    auto* edit = dynamic_cast<RichEdit*>(c);
    if (edit && edit->AcceptsWheel() && edit->IsEnabledInTree()) {
      EventArgs args = MakeArgs(kEventMouseScrollWheel, edit, pt, wparam, 0);
      edit->DeliverInput(args);
      return;
    }
  }
}

// Tab order is CollectControls order, filtered to shown, enabled, keyboard-enabled controls. It
// wraps: with 3 controls, forward from index 2 gives (2+1)%3 = 0 and backward from 0 gives
// (0+3-1)%3 = 2.
void Window::MoveFocusByTab(bool backwards) {
  if (!root_) return;
  std::vector<Control*> all;
  root_->CollectControls(&all);
  std::vector<Control*> focusable;
  for (Control* c : all) {
    if (c->IsKeyboardEnabled() && c->IsShownInTree() && c->IsEnabledInTree()) focusable.push_back(c);
  }
  if (focusable.empty()) return;
  auto it = std::find(focusable.begin(), focusable.end(), focus_);
  // When no control in the list has focus, the first one gets it whatever the direction.
  size_t index = 0;
  if (it != focusable.end()) {
    size_t current = static_cast<size_t>(it - focusable.begin());
    index = backwards ? (current + focusable.size() - 1) % focusable.size() : (current + 1) % focusable.size();
  }
  SetFocusedControl(focusable[index]);
}

void Window::OnKey(UINT message, WPARAM wparam, LPARAM lparam) {
  // Tab moves focus unless a multi-line RichEdit has focus; that edit then receives the Tab.
  // GetKeyState reports Shift as down with a negative value.
  if (message == WM_KEYDOWN && wparam == VK_TAB) {
    auto* edit = dynamic_cast<RichEdit*>(focus_);
    if (!edit || !edit->IsMultiLine()) {
      MoveFocusByTab(GetKeyState(VK_SHIFT) < 0);
      return;
    }
  }
  // Other keys go only to a focused control that is enabled in its tree.
  if (!focus_ || !focus_->IsEnabledInTree()) return;
  EventType type = message == WM_KEYDOWN ? kEventKeyDown
                   : message == WM_KEYUP ? kEventKeyUp
                   : message == WM_CHAR  ? kEventChar
                                         : kEventSystemKey;
  EventArgs args = MakeArgs(type, focus_, POINT{}, wparam, lparam);
  args.key = static_cast<wchar_t>(wparam);
  args.key_state = 0;
  focus_->DeliverInput(args);
}

LRESULT Window::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The two registered messages are checked before the switch, since their ids are known only at
  // run time and cannot be case labels.
  if (message == RepaintMessage()) {
    repaint_posted_ = false;
    if (layered_) {
      PaintNow();
    } else if (layout_dirty_) {
      Arrange();  // invalidates what moved; WM_PAINT follows
    }
    return 0;
  }
  if (message == ProbeMessage()) {
    RefreshProbe();
    return 0;
  }
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header && header->hwndFrom && header->hwndFrom == tool_tip_.Handle() &&
          (header->code == TTN_SHOW || header->code == TTN_POP)) {
        PostMessageW(hwnd_, ProbeMessage(), 0, 0);
      }
      break;
    }
    case WM_NCCALCSIZE:
      // With wparam TRUE, returning 0 makes the client area cover the whole window rect, so the
      // system draws no frame or caption.
      if (wparam) return 0;  // the whole window is client area: the kit draws the frame
      break;
    case WM_NCACTIVATE:
      // Returning TRUE without DefWindowProcW keeps the system from redrawing an active or
      // inactive frame; a minimised window gets default handling.
      if (!IsIconic(hwnd_)) return TRUE;
      break;
    case WM_NCPAINT:
      return 0;
    case WM_NCHITTEST:
      return HitTest(PointFromLParam(lparam));
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      if (GetMonitorInfoW(monitor, &mi)) {
        // ptMaxPosition is relative to the monitor, so the work-area offset keeps a maximised
        // window off the taskbar; e.g. a 40-pixel taskbar at the top gives y = 40.
        info->ptMaxPosition = POINT{mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
        info->ptMaxSize = POINT{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
      }
      // The limits are for the root, so the shadow is added, since tracking sizes are window
      // sizes. A value of 0 leaves that limit as the system set it.
      if (min_size_.cx > 0) info->ptMinTrackSize.x = min_size_.cx + shadow_.left + shadow_.right;
      if (min_size_.cy > 0) info->ptMinTrackSize.y = min_size_.cy + shadow_.top + shadow_.bottom;
      if (max_size_.cx > 0) info->ptMaxTrackSize.x = max_size_.cx + shadow_.left + shadow_.right;
      if (max_size_.cy > 0) info->ptMaxTrackSize.y = max_size_.cy + shadow_.top + shadow_.bottom;
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero claims the background as erased; the back buffer covers every painted pixel.
      return 1;
    case WM_PAINT: {
      // A layered window is shown through UpdateLayeredWindow, not WM_PAINT. The empty
      // BeginPaint/EndPaint validates the region so WM_PAINT stops repeating, and the whole client
      // goes into dirty_.
      if (layered_) {
        PAINTSTRUCT ps{};
        BeginPaint(hwnd_, &ps);
        EndPaint(hwnd_, &ps);
        InvalidateAll();
        return 0;
      }
      const LONGLONG started = PerformanceNow();
      // Arranging first adds what moved to the update region that BeginPaint then takes.
      if (layout_dirty_) Arrange();
      // Read before BeginPaint, which validates the region. When it yields nothing, BeginPaint's
      // rcPaint is used instead.
      std::vector<Rect> rects = UpdateRects();
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd_, &ps);
      if (rects.empty() && !Rect::FromRECT(ps.rcPaint).IsEmpty()) rects.push_back(Rect::FromRECT(ps.rcPaint));
      if (!rects.empty() && PaintRects(&rects)) {
        Present(dc, rects);
        CountPaint(rects, started);
        painted_ = true;
      }
      EndPaint(hwnd_, &ps);
      RefreshProbe();
      return 0;
    }
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) {
        layout_dirty_ = true;
        arranged_once_ = false;  // a new size repaints everything
        // Layered windows repaint at once inside WM_SIZE; others arrange on the posted message and
        // paint in WM_PAINT.
        if (layered_) PaintNow();
        else ScheduleRepaint();
      }
      break;
    case WM_SHOWWINDOW:
      // A layered window that is being shown is laid out and painted right away.
      if (wparam && layered_) {
        layout_dirty_ = true;
        PaintNow();
      }
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(PointFromLParam(lparam), wparam);
      return 0;
    case WM_MOUSELEAVE:
      // Tracking ended with this message, and the next move asks for it again. A pressed control
      // keeps its hover state until the button is released.
      mouse_tracking_ = false;
      if (!pressed_) UpdateHot(nullptr);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      OnMouseButton(message, PointFromLParam(lparam), wparam);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window (lparam is the new owner) cancels the press, with no
      // button-up event.
      if (pressed_ && reinterpret_cast<HWND>(lparam) != hwnd_) {
        pressed_->SetPushed(false);
        pressed_ = nullptr;
      }
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheel(PointFromLParam(lparam), wparam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      OnKey(message, wparam, lparam);
      return 0;
    case WM_SETFOCUS:
      if (focus_) {
        EventArgs args = MakeArgs(kEventSetFocus, focus_, POINT{}, 0, 0);
        focus_->DeliverInput(args);
      }
      break;
    case WM_KILLFOCUS:
      if (focus_) {
        EventArgs args = MakeArgs(kEventKillFocus, focus_, POINT{}, 0, 0);
        focus_->DeliverInput(args);
      }
      break;
    case WM_SETCURSOR:
      // Only over the client area: frame hits such as HTCAPTION or the size edges keep the system
      // cursor. Returning TRUE stops DefWindowProcW from resetting it to the class cursor.
      if (LOWORD(lparam) == HTCLIENT) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hwnd_, &pt);
        Control* under = root_ ? root_->FindControlAt(pt) : nullptr;
        SetCursor(under ? under->CursorAt(pt) : LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_TIMER: {
      if (wparam == kCloseFadeTimer) {
        StepCloseFade();
        return 0;
      }
      if (wparam == kProbeRetryTimer) {
        // Used as a one-shot timer: it is killed before the retry, and RefreshProbe sets it again
        // if the write is refused once more.
        KillTimer(hwnd_, kProbeRetryTimer);
        RefreshProbe();
        return 0;
      }
      auto it = timers_.find(wparam);
      if (it != timers_.end()) {
        auto tick = it->second.tick;  // the tick may stop its own timer
        if (tick) tick();
        return 0;
      }
      break;
    }
    case WM_ENABLE:
    // Enabling, moves and resizes change what the probe reports.
    case WM_WINDOWPOSCHANGED:
      RefreshProbe();
      break;
    case WM_DESTROY:
      // Control timers end with the window; clearing the map makes later StopTimer calls find
      // nothing.
      for (auto& [id, entry] : timers_) KillTimer(hwnd_, id);
      timers_.clear();
      break;
    default:
      break;
  }
  // Every case that breaks out of the switch, and every unhandled message, also reaches
  // DefWindowProcW.
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace ui
