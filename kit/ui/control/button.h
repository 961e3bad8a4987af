// ui::Button: a label that reacts to the mouse. It shows its normal, hot (mouse over),
// pushed (pressed) or disabled image and text colour, and raises kEventClick when the left
// button is pressed and released over it.
//
// Attributes (besides those of Label): normalimage, hotimage, pushedimage, disabledimage,
// hottextcolor, pushedtextcolor, disabledtextcolor. Text is centred by default.
// The state images replace each other (a missing one shows the normal image); they lie
// over the background image, which all states share, so a look that must change with the
// state belongs in normalimage, not bkimage.
#pragma once

#include "ui/control/label.h"

namespace ui {

class Button : public Label {
 public:
  Button();
  std::wstring TagName() const override { return L"Button"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void HandleOwnEvent(EventArgs& args) override;
  bool IsInteractive() const override { return true; }

  // What a click does: raises kEventClick.
  virtual void Activate();

  void SetStateImage(const std::wstring& state, const std::wstring& image);
  void DescribeForProbe(ProbeFields* fields) const override;

 protected:
  void PaintStateImages(Painter& painter) override;
  Colour CurrentTextColour() const override;
  Size ContentSize(Size available) override;

  ImageSource normal_image_;
  ImageSource hot_image_;
  ImageSource pushed_image_;
  ImageSource disabled_image_;
  Colour hot_text_colour_ = kNoColour;
  Colour pushed_text_colour_ = kNoColour;
};

}  // namespace ui
