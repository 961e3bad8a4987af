#include "ui/control/check_box.h"

#include <vector>

#include "ui/window/window.h"

namespace ui {

void CheckBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selected") {
    SetChosen(ParseBool(value, false), false);
  } else if (name == L"selectednormalimage") {
    selected_normal_ = ImageSource::Parse(value);
  } else if (name == L"selectedhotimage") {
    selected_hot_ = ImageSource::Parse(value);
  } else if (name == L"selectedpushedimage") {
    selected_pushed_ = ImageSource::Parse(value);
  } else if (name == L"selecteddisabledimage") {
    selected_disabled_ = ImageSource::Parse(value);
  } else if (name == L"selectedtextcolor") {
    selected_text_colour_ = ColourFromText(value);
  } else {
    Button::ApplyAttribute(name, value);
  }
}

void CheckBox::Activate() {
  SetChosen(!chosen_, true);
  FireEvent(kEventClick);
}

void CheckBox::SetChosen(bool chosen, bool notify) {
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  RedrawControl();
  if (notify) FireEvent(chosen ? kEventSelect : kEventUnSelect);
}

void CheckBox::PaintStateImages(Painter& painter) {
  if (!chosen_) return Button::PaintStateImages(painter);
  if (!IsEnabledInTree()) {
    if (DrawImageSource(painter, selected_disabled_)) return;
  } else if (IsPushed() && IsHot()) {
    if (DrawImageSource(painter, selected_pushed_)) return;
    if (DrawImageSource(painter, selected_hot_)) return;
  } else if (IsHot() || IsPushed()) {
    if (DrawImageSource(painter, selected_hot_)) return;
  }
  if (!DrawImageSource(painter, selected_normal_)) Button::PaintStateImages(painter);
}

Colour CheckBox::CurrentTextColour() const {
  if (chosen_ && selected_text_colour_ && IsEnabledInTree()) return selected_text_colour_;
  return Button::CurrentTextColour();
}

void CheckBox::DescribeForProbe(ProbeFields* fields) const {
  Button::DescribeForProbe(fields);
  fields->emplace_back("selected", ProbeBool(chosen_));
}

void Option::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"group") {
    group_ = value;
  } else {
    CheckBox::ApplyAttribute(name, value);
  }
}

void Option::Activate() {
  if (group_.empty()) return CheckBox::Activate();
  SetChosen(true, true);
  FireEvent(kEventClick);
}

void Option::SetChosen(bool chosen, bool notify) {
  if (chosen && !group_.empty() && !IsChosen() && OwnerWindow() && OwnerWindow()->Root()) {
    std::vector<Control*> all;
    OwnerWindow()->Root()->CollectControls(&all);
    for (Control* c : all) {
      auto* other = dynamic_cast<Option*>(c);
      if (other && other != this && other->group_ == group_ && other->IsChosen()) {
        other->SetChosen(false, notify);
      }
    }
  }
  CheckBox::SetChosen(chosen, notify);
}

}  // namespace ui
