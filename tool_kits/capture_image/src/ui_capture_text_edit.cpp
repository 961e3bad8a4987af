#include "ui_capture_text_edit.h"

#include "base/win/scoped_handle.h"
#include "draw_units/gdi_helpers.h"
#include "ui/control/box.h"
#include "ui/core/render.h"

CCaptureTextEdit::CCaptureTextEdit(const RECT& frame) : frame_(frame) {}

CCaptureTextEdit::~CCaptureTextEdit() { commit_ = nullptr; }

void CCaptureTextEdit::InitTextBox() {
  SetFloat(true);
  ArrangeAgain();
  ApplyAttribute(L"multiline", L"true");
  ApplyAttribute(L"returnmsgwantctrl", L"true");
  ApplyAttribute(L"align", L"left");
  // The frame was dragged in the window's own pixels, which the layout uses too: the box
  // lies on it exactly at every DPI. Scaled by the DPI, the box and the text typed into it
  // would show away from the frame, while the text is drawn into the picture in the frame.
  SetFixedHeight(frame_.bottom - frame_.top);
  SetFixedWidth(frame_.right - frame_.left);
  if (ui::Box* parent = Parent()) {
    const ui::Rect& area = parent->Bounds();
    SetOuterMargin({frame_.left - area.left, frame_.top - area.top, 0, 0});
  }
}

void CCaptureTextEdit::set_frame_color(COLORREF color) {
  color_ = color;
  RedrawControl();
}

void CCaptureTextEdit::HandleOwnEvent(ui::EventArgs& args) {
  // The callback may forget this box (and have it removed by a later task), never destroy it
  // here.
  if (args.type == ui::kEventKillFocus && commit_) {
    CommitCallback commit = commit_;
    commit();
  }
  ui::RichEdit::HandleOwnEvent(args);
}

void CCaptureTextEdit::PaintControl(ui::Painter& painter) {
  {
    HDC dc = painter.dc();
    ScopedBackgroundMode transparent(dc, TRANSPARENT);
    nbase::win::ScopedGdiObject dotted(::CreatePen(PS_DOT, 1, color_));
    nbase::win::ScopedSelectObject select_pen(dc, dotted.get());
    nbase::win::ScopedGdiObject hollow = MakeHollowBrush();
    nbase::win::ScopedSelectObject select_brush(dc, hollow.get());
    ::Rectangle(dc, frame_.left, frame_.top, frame_.right, frame_.bottom);
  }
  ui::RichEdit::PaintControl(painter);
}
