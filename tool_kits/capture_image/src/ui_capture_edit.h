// CCaptureEdit: the annotation layer of the capture window, the control "capture_edit" of
// its layout (XML tag "CaptureEdit", made by the window's control factory). It lies over the
// selection, turns the mouse into draw units while a tool is chosen, keeps them with undo
// and redo, opens the text tool's box, paints the annotations and renders them onto the
// frozen screen when a capture is sent or saved.
//
// The capture window calls the operations below on the addon's UI thread, where and when
// its selection, toolbar and send logic say. This first build of the surface keeps the tool
// and the clip rectangle and draws nothing; the draw units fill in the rest.
#pragma once

#include <windows.h>

#include "capture_tool.h"
#include "ui/control/control.h"
#include "ui/control/rich_edit.h"

class CColorPalette;

// The text tool's box: a rich edit over the frame the user dragged. Its behaviour comes with
// the drawing tools.
class CCaptureTextEdit : public ui::RichEdit {};

class CCaptureEdit : public ui::Control {
 public:
  CCaptureEdit();
  ~CCaptureEdit() override;
  std::wstring TagName() const override { return L"CaptureEdit"; }

  // The tool-options strip that colours, widths, blur level and font come from (not owned).
  void SetPalette(CColorPalette* palette);
  // The tool for the next mouse-down (0 on reset).
  void SetTool(int tool);
  int Tool() const { return tool_; }
  // The current selection, client coordinates, right and bottom inclusive.
  void SetClipRect(const RECT& clip);
  const RECT& ClipRect() const { return clip_rect_; }

  // A mouse-down inside the selection with a tool chosen: starts a unit.
  void BeginUnit(POINT point);
  // Mouse moves with a tool chosen (and right after each mouse-down): the unit in progress
  // follows; the cursor shows what a press would do (the arrow over `toolbar`).
  void TrackMouse(POINT point, const RECT& toolbar);
  bool IsDrawing() const;
  // The mouse-up that ends the unit in progress.
  void EndUnit(POINT point);
  // Turns an open text box into an annotation.
  void CommitText();
  void Undo();
  void Redo();
  // Drops the text box, every annotation and the redo list; the tool goes back to 0.
  void ResetEdit();
  // Renders the annotations onto `dc` (the frozen screen for a send or save, `scaled` when
  // the capture scale is not 100; the surface's own paint with `scaled` false).
  void DrawAll(HDC dc, bool scaled);
  // The open text box, or null.
  CCaptureTextEdit* CurrentTextBox() const;

  void PaintControl(ui::Painter& painter) override;
  // Nothing is drawn while there are no annotations, so a selection that moves does not
  // repaint the surface's whole area.
  ui::PaintCover OwnPaintCover() const override;

 private:
  CColorPalette* palette_ = nullptr;
  int tool_ = kToolNone;
  RECT clip_rect_{};
};
