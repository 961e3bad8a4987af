// ui::Slider: a progress bar with a thumb. The user drags the thumb or presses on the track
// to move it there; every change the mouse makes raises kEventValueChange (the value is then
// ProgressValue()). A value set by code (SetProgressValue, the "value" attribute) raises
// nothing.
//
// Attributes (besides those of Progress): thumbsize ("w,h"; default 10,14), thumbnormalimage,
// thumbhotimage, thumbpushedimage, thumbcolor (drawn when there is no image; default
// #FF2F7FE0), step (values move in steps of this size from min; default 1, 0 = continuous).
#pragma once

#include "ui/control/progress.h"

namespace ui {

class Slider : public Progress {
 public:
  Slider();
  std::wstring TagName() const override { return L"Slider"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void HandleOwnEvent(EventArgs& args) override;
  bool IsInteractive() const override { return true; }

  // Where the thumb is drawn, in window client coordinates.
  Rect ThumbRect() const;
  double Step() const { return step_; }

 protected:
  void PaintStateImages(Painter& painter) override;

 private:
  // Moves the value to where `point` lies along the track; raises kEventValueChange when it
  // changed.
  void MoveTo(POINT point);

  Size thumb_size_{10, 14};
  ImageSource thumb_normal_;
  ImageSource thumb_hot_;
  ImageSource thumb_pushed_;
  Colour thumb_colour_ = 0xFF2F7FE0;
  double step_ = 1;
  bool dragging_ = false;
};

}  // namespace ui
