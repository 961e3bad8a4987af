// CCaptureTextEdit: the text tool's box, a kit rich edit over the frame the user dragged,
// framed by a dotted line in the text colour. The drawing surface opens it, binds its commit
// callback and turns its text into a text unit; losing the keyboard focus commits it. The
// layout owns the box (it lives in the surface's parent box). UI thread only.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/control/rich_edit.h"

class CCaptureTextEdit : public ui::RichEdit {
 public:
  using CommitCallback = std::function<void()>;

  // `frame`: the dragged frame, window client coordinates.
  explicit CCaptureTextEdit(const RECT& frame);
  ~CCaptureTextEdit() override;

  // Floats the box over the frame in its parent (fixed size and outer margin, DPI-scaled)
  // and makes it a multi-line, left-aligned edit in which Enter breaks the line.
  void InitTextBox();

  const RECT& frame() const { return frame_; }
  COLORREF frame_color() const { return color_; }
  void set_frame_color(COLORREF color);
  // Runs when the box loses the keyboard focus; an empty callback unbinds it.
  void SetCommitCallback(CommitCallback callback) { commit_ = std::move(callback); }
  bool HasCommitCallback() const { return static_cast<bool>(commit_); }

  void HandleOwnEvent(ui::EventArgs& args) override;
  void PaintControl(ui::Painter& painter) override;

 private:
  RECT frame_;
  COLORREF color_ = 0;
  CommitCallback commit_;
};
