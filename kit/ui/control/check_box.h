// ui::CheckBox and ui::Option: buttons with a chosen (selected) state. A check box toggles
// on each click; an option with a group is chosen by a click and unchooses the other options
// of its group in the same window (an option without a group toggles like a check box).
// Changing the state raises kEventSelect or kEventUnSelect; a click then raises kEventClick.
//
// Attributes (besides those of Button): selected, selectednormalimage, selectedhotimage,
// selectedpushedimage, selecteddisabledimage, selectedtextcolor; Option: group.
#pragma once

#include "ui/control/button.h"

namespace ui {

class CheckBox : public Button {
 public:
  std::wstring TagName() const override { return L"CheckBox"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void Activate() override;

  bool IsChosen() const { return chosen_; }
  // Sets the state; with `notify` a change raises kEventSelect/kEventUnSelect.
  virtual void SetChosen(bool chosen, bool notify = true);
  void DescribeForProbe(ProbeFields* fields) const override;

 protected:
  void PaintStateImages(Painter& painter) override;
  Colour CurrentTextColour() const override;

 private:
  bool chosen_ = false;
  ImageSource selected_normal_;
  ImageSource selected_hot_;
  ImageSource selected_pushed_;
  ImageSource selected_disabled_;
  Colour selected_text_colour_ = kNoColour;
};

class Option : public CheckBox {
 public:
  std::wstring TagName() const override { return L"Option"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void Activate() override;
  void SetChosen(bool chosen, bool notify = true) override;
  const std::wstring& Group() const { return group_; }

 private:
  std::wstring group_;
};

}  // namespace ui
