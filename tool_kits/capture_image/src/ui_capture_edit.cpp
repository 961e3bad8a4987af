#include "ui_capture_edit.h"

#include "ui/core/render.h"

CCaptureEdit::CCaptureEdit() = default;

CCaptureEdit::~CCaptureEdit() { ResetEdit(); }

void CCaptureEdit::SetPalette(CColorPalette* palette) { palette_ = palette; }

void CCaptureEdit::SetTool(int tool) { tool_ = tool; }

void CCaptureEdit::SetClipRect(const RECT& clip) { clip_rect_ = clip; }

void CCaptureEdit::BeginUnit(POINT) {}

void CCaptureEdit::TrackMouse(POINT, const RECT&) {}

bool CCaptureEdit::IsDrawing() const { return false; }

void CCaptureEdit::EndUnit(POINT) {}

void CCaptureEdit::CommitText() {}

void CCaptureEdit::Undo() {}

void CCaptureEdit::Redo() {}

void CCaptureEdit::ResetEdit() { tool_ = kToolNone; }

void CCaptureEdit::DrawAll(HDC, bool) {}

CCaptureTextEdit* CCaptureEdit::CurrentTextBox() const { return nullptr; }

void CCaptureEdit::PaintControl(ui::Painter& painter) {
  ui::Control::PaintControl(painter);
  DrawAll(painter.dc(), false);
}

ui::PaintCover CCaptureEdit::OwnPaintCover() const { return BackgroundCover(); }
