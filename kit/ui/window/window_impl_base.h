// ui::WindowImplBase: the base of every skinned window. A window class derives from it,
// names its layout (SkinFolder + SkinFile under the resource root), creates itself with
// CreateNativeWindow, finds its controls by name in OnLayoutReady and reacts to events of
// the root handler; it closes with PostCloseWithCode and usually deletes itself in
// OnWindowGone. Buttons named "closebtn", "minbtn", "maxbtn" and "restorebtn" work by
// themselves: "closebtn" posts WM_CLOSE with wParam 1 before its click reaches the root's
// handlers; the others minimise, maximise and restore (showing "maxbtn" or "restorebtn" as
// fits).
//
// While the left button is down over the window, the window holds the mouse capture (also
// when OnWmLButtonDown handles the press itself), so a drag follows the pointer outside the
// window and back.
//
// The skinned frame: the native window's caption is removed (StyleWithoutCaption), the
// layout's "caption" band moves the window and "sizebox" edges size it; a layered window
// gets a drop shadow unless the layout says shadowattached="false".
//
// Ownership: create with new; after the last message the kit calls OnWindowGone, whose kit
// version fires the window-closed event, detaches the message filter and forgets the
// controls; a window that owns itself then deletes itself there. UI thread only.
#pragma once

#include <string>

#include "ui/window/layout_builder.h"
#include "ui/window/window.h"

namespace ui {

// Where a window's layout comes from. The kit reads every layout from its resource
// source (the skin archive or skin folder); the other kinds are kept for windows that name
// their own archive and are read from the same source.
enum SkinSource { kSkinFromResourceRoot = 1, kSkinFromZipFile = 2, kSkinFromResource = 3 };

class WindowImplBase : public Window {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  // Creates the native window: the layout is loaded, the window sized to it and
  // OnLayoutReady called before this returns. An empty `rect` lets the layout give the
  // size. Null when the native window cannot be created; a layout that cannot be read
  // leaves an empty window (and an entry in the debugger output).
  virtual HWND CreateNativeWindow(HWND parent, const wchar_t* caption, DWORD style, DWORD ex_style,
                                  bool layered, const RECT& rect = RECT{});
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  virtual std::wstring WindowClassName() const = 0;
  virtual std::wstring SuperclassName() const { return std::wstring(); }
  virtual UINT WindowClassStyle() const { return CS_DBLCLKS; }
  void OnWindowGone(HWND hwnd) override;
  // Called once after the layout is built, during creation.
  virtual void OnLayoutReady() {}
  virtual int SkinSourceKind() const { return kSkinFromResourceRoot; }
  virtual std::wstring SkinZipName() const { return std::wstring(); }
  virtual std::wstring SkinResourceName() const { return std::wstring(); }
  // Makes a control for a layout tag; null lets the kit make its own.
  virtual Control* MakeCustomControl(const std::wstring& tag) { return nullptr; }
  // WM_CLOSE: the kit closes the window unless `handled` is set.
  virtual LRESULT OnWmClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmDestroy(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  // Single messages; setting `handled` stops the kit's own processing of the message
  // (including its delivery to the controls under the mouse).
  virtual LRESULT OnWmCreate(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmNcActivate(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmNcCalcSize(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmNcHitTest(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmGetMinMaxInfo(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmMouseWheel(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmMouseHover(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmSize(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmChar(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmSysCommand(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmKeyDown(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmKillFocus(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmSetFocus(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmLButtonDown(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmLButtonUp(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnWmMouseMove(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  // The style the kit gives the window once created: its style without WS_CAPTION.
  virtual LONG StyleWithoutCaption() const;
  virtual std::wstring SkinFolder() const { return std::wstring(); }
  virtual std::wstring SkinFile() const { return std::wstring(); }

  // Posts WM_CLOSE with wParam = code when the window exists; with a close fade set, once
  // the window has faded out (see Window::RequestClose).
  void PostCloseWithCode(UINT code);

 private:
  // Calls the OnWm... handler of `message`, then the kit's own handling unless handled.
  LRESULT RouteSingleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void LoadLayout();
  void WireBuiltInButtons();
  void SyncMaxRestoreButtons();
};

}  // namespace ui
