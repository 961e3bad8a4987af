// ui::Window: a native window that hosts a tree of kit controls. It paints them into a
// back buffer (double-buffered; a layered window is presented with per-pixel alpha through
// UpdateLayeredWindow, any other window through WM_PAINT), hands mouse and keyboard input to
// the controls, keeps hover, press and focus, runs control timers, draws its own frame
// (caption area, size box, optional drop shadow) and reports itself to the test probe.
//
// Repainting is by dirty rectangles: a control that changes asks for its own rectangle, and
// when the layout changes only what changed on the screen is repainted: the old and new
// places of controls that moved, and for a control that is one uniform fill (a coloured
// panel) only the stripes it newly covers or no longer covers. A full-screen window thus
// redraws little while a panel's edge follows the mouse.
//
// The window class is registered for the module that carries the kit (a program or a DLL,
// such as an addon that runs its own UI thread), so two modules never share a class.
//
// The window object is created by its owner with `new` and belongs to the native window
// once created: after the last message (WM_NCDESTROY) the kit calls OnWindowGone, where a
// window usually deletes itself. A window whose creation fails never gets OnWindowGone: its
// creator still owns it. It lives and is used on the thread that created it.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/thread/message_loop.h"
#include "ui/control/control.h"
#include "ui/core/geometry.h"
#include "ui/core/render.h"
#include "ui/window/tool_tip.h"

namespace ui {

class Window : public nbase::WinMessagePump::MessageFilter {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND GetHWND() const { return hwnd_; }
  bool IsLayeredWindow() const { return layered_; }

  // The window's message handling: the kit's routing of every message. Windows override
  // it to handle what they want and pass the rest on to the base class.
  virtual LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Called once after the window's last message; the window may delete itself here.
  virtual void OnWindowGone(HWND hwnd);

  // Controls.
  Control* Root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<Control> root);
  // Destroys the control tree (hover, focus and timers are dropped first).
  void ForgetControl();
  // Hands the control tree over to the caller (hover, focus and timers are dropped; the
  // controls no longer belong to a window).
  std::unique_ptr<Control> ReleaseRoot();
  // The control named `name`, or null.
  Control* LookupControl(const std::wstring& name) const;
  // The control named `name` inside `under` (itself included), or null.
  static Control* LookupControlUnder(Control* under, const std::wstring& name);
  template <typename T>
  T* LookupControlAs(const std::wstring& name) const {
    return dynamic_cast<T*>(LookupControl(name));
  }
  // Binds a handler on the root that sees the notifications of every control
  // (kEventAll, or one kind).
  void BindRootHandler(EventCallback handler, EventType type = kEventAll);

  // Repainting and layout (the controls call these).
  void InvalidateArea(const Rect& rect);
  void InvalidateAll();
  // Lays the controls out again before the next paint (repainting what moved).
  void ArrangeSoon();
  // Drops hover, press, focus and timers of `control` and its subtree (hidden, disabled or,
  // with `destroying`, about to be destroyed: then it gets no events).
  void OnControlDetached(Control* control, bool destroying = false);
  Control* FocusedControl() const { return focus_; }
  void SetFocusedControl(Control* control);
  // Folder under the resource root where the window's images are looked up first.
  const std::wstring& ImageFolder() const { return image_folder_; }
  void SetImageFolder(const std::wstring& folder) { image_folder_ = folder; }

  // Timers owned by a control; dropped with the control.
  UINT_PTR StartTimer(Control* owner, UINT milliseconds, std::function<void()> tick);
  void StopTimer(UINT_PTR id);
  void StopTimersOf(Control* owner);

  // Geometry and placement.
  Rect ClientArea() const;
  // Where the root lies in the client area (inside the shadow).
  Rect RootArea() const;
  const Edges& ShadowEdges() const { return shadow_; }
  // Centres over the owner window when it is shown, else on the work area.
  void CentreOverOwner();
  void ShowNativeWindow(bool show = true, bool activate = true);
  void MoveWindowTopmost(const RECT& rect, UINT flags = 0);
  // Sizes the window so that the root gets `size` (plus the shadow).
  void ResizeForRoot(Size size);
  // Makes the back buffer for a client area of `size` before the first paint, with its
  // memory committed on a worker thread meanwhile (see RenderTarget::CommitPagesAhead): a
  // window whose large first frame must show fast overlaps that with its own set-up. A
  // paint at another size makes its own buffer as usual.
  void PrepareBackBuffer(Size size);

  // Frame settings, normally from the layout's <Window> element.
  void SetCaptionArea(const Edges& caption) { caption_ = caption; }
  void SetSizeBox(const Edges& sizebox) { sizebox_ = sizebox; }
  void SetMinMaxInfo(Size min_size, Size max_size) { min_size_ = min_size, max_size_ = max_size; }
  void SetShadowAttached(bool attached) { shadow_attached_ = attached; }
  bool IsShadowAttached() const { return shadow_attached_; }
  void SetRoundCorner(int radius) { round_corner_ = radius; }

  // Closing. RequestClose posts WM_CLOSE with `code` at once, unless a close fade is set
  // (SetCloseFade, milliseconds above 0) and the system is Windows Vista or later: then the
  // window takes no more input, fades out over that time and WM_CLOSE follows at its end. A
  // request during the fade is dropped (the first one's code closes the window); a WM_CLOSE
  // refused at the fade's end (OnWmClose) brings the window back as it was.
  void SetCloseFade(int milliseconds) { close_fade_ms_ = milliseconds; }
  int CloseFadeMilliseconds() const { return close_fade_ms_; }
  void RequestClose(WPARAM code);
  bool IsFadingOut() const { return fade_.running; }
  // The window's opacity (255 unless it is fading out).
  BYTE FadeAlpha() const { return fade_.alpha; }
  // Wall-clock time (Unix milliseconds) of the first close request, 0 without one.
  unsigned long long close_requested_unix_ms() const { return close_requested_unix_ms_; }

  // The window's tooltip (the text of the control under the mouse), for the test probe.
  const ToolTip& tool_tip() const { return tool_tip_; }

  // The window-closed event: callbacks run once from FireWindowClosed.
  void AttachWindowClosed(std::function<void()> callback);
  void FireWindowClosed();

  // The window as a message filter of its thread's UI loop (nbase::UIMessageLoop): it sees
  // the thread's messages before they are translated and dispatched.
  void AttachMessageFilter();
  void DetachMessageFilter();
  bool PreTranslateMessage(MSG* msg) override { return false; }

  // Destroys every kit window of the calling thread (each gets its last message and
  // OnWindowGone), e.g. before a UI thread shuts its skin down. Returns how many.
  static int DestroyWindowsOfThisThread();

  // Painting figures for the test probe: paints so far, pixels and microseconds of the last
  // paint, and the wall-clock time (Unix milliseconds) of the first present.
  struct PaintStats {
    unsigned long long paints = 0;
    unsigned long long last_pixels = 0;
    unsigned long long last_microseconds = 0;
    unsigned long long first_microseconds = 0;  // the first paint's, present included
    unsigned long long first_present_unix_ms = 0;
  };
  const PaintStats& paint_stats() const { return paint_stats_; }

 protected:
  // Creates the native window with a class of this name and style; `layered` makes it a
  // per-pixel alpha window. Returns null on failure.
  HWND CreateWindowWithClass(const std::wstring& class_name, UINT class_style, HWND parent,
                             const wchar_t* caption, DWORD style, DWORD ex_style, bool layered,
                             const RECT& rect);
  // The kit's own handling of a message (frame, painting, input), then DefWindowProcW.
  LRESULT HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Hook run when the kit has laid the controls out and painted once (test probe etc.).
  void RefreshProbe();
  // A WM_CLOSE that the window refused: a fade that asked for it gives the window back.
  void OnCloseRefused();

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static BOOL CALLBACK CollectKitWindow(HWND hwnd, LPARAM list);
  void ScheduleRepaint();
  // Places the controls and invalidates what their new places changed.
  void Arrange();
  void InvalidateMoved(Control* control, const Rect& before, const Rect& after);
  void PaintNow();
  // Paints `rects` into the back buffer (all of it when the buffer had to be made anew,
  // which replaces `rects`); false when there is nothing to paint into.
  bool PaintRects(std::vector<Rect>* rects);
  void PaintInto(const Rect& dirty);
  void PaintShadow(Painter& painter);
  void Present(HDC target_dc, const std::vector<Rect>& rects);
  // The rectangles of the window's update region (empty when there is none).
  std::vector<Rect> UpdateRects() const;
  void CountPaint(const std::vector<Rect>& rects, LONGLONG started);
  LRESULT HitTest(POINT screen_point);
  void OnMouseMove(POINT pt, WPARAM keys);
  void OnMouseButton(UINT message, POINT pt, WPARAM keys);
  void OnMouseWheel(POINT screen_point, WPARAM wparam);
  void OnKey(UINT message, WPARAM wparam, LPARAM lparam);
  void UpdateHot(Control* under);
  // The tooltip follows the hot control (its area and text), or goes when there is none.
  void SyncToolTip();
  // Fading close (window_close_fade.cpp).
  bool StartCloseFade(WPARAM code);
  void StepCloseFade();
  void ApplyFadeAlpha(BYTE alpha);
  void MoveFocusByTab(bool backwards);
  bool OwnsControl(const Control* ancestor, const Control* control) const;
  EventArgs MakeArgs(EventType type, Control* sender, POINT pt, WPARAM wparam, LPARAM lparam) const;

  // The timers of a fading close and of a probe record written again (the controls' timers
  // count up from 0x4B00).
  static constexpr UINT_PTR kCloseFadeTimer = 0x4AFF;
  static constexpr UINT_PTR kProbeRetryTimer = 0x4AFE;
  static constexpr UINT kProbeRetryMs = 50;

  HWND hwnd_ = nullptr;
  bool layered_ = false;
  bool creating_ = false;  // inside CreateWindowExW: a last message does not end the object
  std::unique_ptr<Control> root_;
  Control* hot_ = nullptr;
  Control* pressed_ = nullptr;
  Control* focus_ = nullptr;
  bool mouse_tracking_ = false;
  bool layout_dirty_ = true;
  bool arranged_once_ = false;  // the first arrangement repaints everything
  bool repaint_posted_ = false;
  bool painted_ = false;  // the probe reports a window once it has been painted
  bool prepared_buffer_ = false;  // the back buffer was made ahead and is not painted yet
  DirtyRects dirty_;      // layered windows; the others keep theirs in the update region
  PaintStats paint_stats_;
  RenderTarget target_;
  std::wstring image_folder_;
  Edges caption_;
  Edges sizebox_;
  Size min_size_;
  Size max_size_;
  bool shadow_attached_ = true;
  Edges shadow_;
  int round_corner_ = 0;
  struct TimerEntry {
    Control* owner;
    std::function<void()> tick;
  };
  std::map<UINT_PTR, TimerEntry> timers_;
  UINT_PTR next_timer_id_ = 0x4B00;
  std::vector<std::function<void()>> closed_callbacks_;
  ToolTip tool_tip_;
  int close_fade_ms_ = 0;
  struct CloseFade {
    bool running = false;
    bool close_posted = false;  // the fade is over and its WM_CLOSE is on its way
    WPARAM code = 0;
    ULONGLONG started_ms = 0;   // GetTickCount64
    BYTE alpha = 255;
  } fade_;
  unsigned long long close_requested_unix_ms_ = 0;
  nbase::UIMessageLoop* filter_loop_ = nullptr;  // the loop the filter is attached to
};

}  // namespace ui
