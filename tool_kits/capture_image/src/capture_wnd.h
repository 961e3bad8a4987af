// CaptureWindow: the full-screen, topmost window in which the user selects a region of a
// frozen image of every monitor, annotates it and sends or saves it. One exists at a time,
// on the addon's UI thread (kit thread 0); CaptureManager::OpenCaptureWindow makes it.
//
// The class is split by role over several files:
//   capture_wnd.cpp          set-up once the layout is built, the screen grab, the control
//                            factory and the end of a capture (reporting its result);
//   capture_wnd_input.cpp    the selection, its display, the mouse, keys and the toolbar's
//                            buttons and tool options;
//   capture_wnd_toolbar.cpp  the send info, the toolbar, the send-info bar and the size tip;
//   capture_wnd_send.cpp     sending (PNG, clipboard) and saving through the save dialog;
//   capture_wnd_palette.cpp  where the tool-options strip (the palette) joins the window.
//
// Every end of a capture is a close request that fades the window out for 300 ms (the kit's
// close fade) before it closes; meanwhile the window takes no input.
//
// The window owns itself once created: it deletes itself after its last message, when it
// reports its result to the completion that CaptureManager holds: (true, path) after a send
// that wrote its PNG, (false, "") in every other case. It has no shadow and is not layered;
// it paints through WM_PAINT, repainting only what a drag changes. UI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/weak_callback.h"
#include "base/win/scoped_handle.h"
#include "capture_tool.h"
#include "selection.h"
#include "ui/window/window_impl_base.h"

class BackgroundPngWriter;
class CCaptureEdit;
class CColorPalette;
struct ScreenGrab;

class CaptureWindow : public ui::WindowImplBase, public nbase::SupportWeakCallback {
 public:
  explicit CaptureWindow(const std::wstring& save_dir);
  ~CaptureWindow() override;

  // Formats and shortens the send info (before the native window exists).
  void SetSendInfo(std::wstring info);
  // False when the layout lacks what the window cannot do without ("capture_edit" and
  // "toolbar_button"), as with a missing skin: such a window is ended at once.
  bool IsUsable() const { return usable_; }

  // The window's control factory, also used for the tool-options strip's layout: exact tag
  // names; "CaptureEdit" makes the drawing surface; any other tag lets the kit decide.
  static ui::Control* CreateCaptureControl(const std::wstring& tag);

  // The kit's overrides.
  std::wstring WindowClassName() const override { return L"CaptureWindow"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  void OnWindowGone(HWND hwnd) override;
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnLayoutReady() override;
  ui::Control* MakeCustomControl(const std::wstring& tag) override { return CreateCaptureControl(tag); }
  LRESULT OnWmLButtonDown(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  LRESULT OnWmLButtonUp(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  LRESULT OnWmMouseMove(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  std::wstring SkinFolder() const override { return L"capture_image"; }
  std::wstring SkinFile() const override { return L"capture_wnd.xml"; }

 private:
  // capture_wnd.cpp
  void ReadVirtualScreen();
  // The virtual screen in device pixels: the metrics at scale 100; else the displays' own
  // modes (the metrics are scaled down and rounded), or without them the metrics scaled.
  RECT DeviceScreen() const;
  // Copies the virtual screen into screen_grab_ and shows it as the background (named by the
  // temporary PNG, which a thread of its own writes once the first frame is on the screen);
  // true when the frozen screen shows. Without a save folder there is neither file nor
  // background.
  bool GrabScreen();
  // After a paint: once the first frame has reached the display, the temporary PNG's writer
  // gets the processor it no longer takes from that frame.
  void StartWriterAfterFirstFrame();
  void ShowOnTop();

  // capture_wnd_input.cpp
  RECT ClippedSelection(const RECT& r) const;
  // 0 over the shown toolbar; else the part of `r` under (x, y).
  int HitTest(const RECT& r, int x, int y) const;
  void SetTrackCursor(int hit);
  // Sizes the darkening panels and places the frame lines and handles.
  void LayoutSelection(const RECT& r);
  bool OnCaptureEvent(ui::EventArgs* event);
  void OnToolOption(int tool);
  void OnMenu();
  void ResetTools();
  RECT ToolbarButtonRect() const;

  // capture_wnd_toolbar.cpp
  void MeasureSendInfo();
  // Where the toolbar goes; shows or hides the tool-options strip by the chosen tool.
  RECT ToolbarRect();
  void PlaceToolbars(bool hide_when_inside);
  RECT SizeTipRect() const;
  void PlaceSizeTip();

  // capture_wnd_send.cpp
  bool SendCapture();
  void ShowSaveAsDialog();
  // A picture that cannot be built or written keeps the window open and tells the user.
  void OnSaveAsResult(BOOL ok, const std::wstring& path);
  void TellSaveFailed();
  // The selection cut from the frozen screen with the annotations drawn on it; null
  // without a grab or a selection, and when an annotation could not be drawn as the user saw
  // it (a mosaic or blur stroke whose copy could not be made): a send then ends with
  // (false, "") and leaves no file and nothing on the clipboard, a save-as writes no file and
  // the window stays open with a message.
  nbase::win::ScopedBitmap BuildCrop();

  // capture_wnd_palette.cpp: the tool-options strip.
  void AttachPalette();
  int ShowPaletteFor(bool shown, int tool);
  static ui::Control* MakePaletteControl(const std::wstring& tag);

  RECT selection_{};
  int track_state_ = kTrackIdle;
  int screen_width_ = 0;
  int screen_height_ = 0;
  int screen_left_ = 0;
  int screen_top_ = 0;
  POINT last_point_{};
  // The frozen screen (bitmap and pixels), shared with the background image that shows it.
  std::shared_ptr<const ScreenGrab> screen_grab_;
  std::wstring result_path_;
  std::wstring send_info_;
  int toolbar_min_width_ = 180;
  int toolbar2_width_ = 180;
  ui::Control* toolbar_button_ = nullptr;
  int current_tool_ = kToolNone;
  CCaptureEdit* capture_edit_ = nullptr;
  std::vector<std::wstring> option_names_;
  CColorPalette* palette_ = nullptr;  // owned by the layout once added
  bool palette_shown_ = false;
  std::wstring save_dir_;
  std::wstring background_path_;  // the temporary PNG shown as the frozen screen
  std::unique_ptr<BackgroundPngWriter> background_writer_;
  UINT_PTR writer_timer_ = 0;
  bool usable_ = false;
};
