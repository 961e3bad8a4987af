#include "ui/control/button.h"

#include "ui/core/image.h"
#include "ui/window/window.h"

namespace ui {

Button::Button() {
  text_align_ = TextAlign::kCenter;
  text_valign_ = VerticalAlign::kCenter;
}

void Button::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"normalimage") {
    SetStateImage(L"normal", value);
  } else if (name == L"hotimage") {
    SetStateImage(L"hot", value);
  } else if (name == L"pushedimage") {
    SetStateImage(L"pushed", value);
  } else if (name == L"disabledimage") {
    SetStateImage(L"disabled", value);
  } else if (name == L"hottextcolor") {
    hot_text_colour_ = ColourFromText(value);
  } else if (name == L"pushedtextcolor") {
    pushed_text_colour_ = ColourFromText(value);
  } else {
    Label::ApplyAttribute(name, value);
  }
}

void Button::SetStateImage(const std::wstring& state, const std::wstring& image) {
  ImageSource source = ImageSource::Parse(image);
  if (state == L"normal") normal_image_ = source;
  else if (state == L"hot") hot_image_ = source;
  else if (state == L"pushed") pushed_image_ = source;
  else if (state == L"disabled") disabled_image_ = source;
  RedrawControl();
}

void Button::HandleOwnEvent(EventArgs& args) {
  if (args.type == kEventMouseButtonUp && IsEnabledInTree() && rect_.Contains(args.mouse_point)) {
    Activate();
  }
}

void Button::Activate() { FireEvent(kEventClick); }

void Button::PaintStateImages(Painter& painter) {
  if (!IsEnabledInTree()) {
    if (DrawImageSource(painter, disabled_image_)) return;
  } else if (IsPushed() && IsHot()) {
    if (DrawImageSource(painter, pushed_image_)) return;
    if (DrawImageSource(painter, hot_image_)) return;
  } else if (IsHot() || IsPushed()) {
    if (DrawImageSource(painter, hot_image_)) return;
  }
  DrawImageSource(painter, normal_image_);
}

Colour Button::CurrentTextColour() const {
  if (IsEnabledInTree()) {
    if (IsPushed() && IsHot() && pushed_text_colour_) return pushed_text_colour_;
    if ((IsHot() || IsPushed()) && hot_text_colour_) return hot_text_colour_;
  }
  return Label::CurrentTextColour();
}

Size Button::ContentSize(Size available) {
  Size size = Label::ContentSize(available);
  if (!normal_image_.IsEmpty()) {
    Size image{normal_image_.source.Width(), normal_image_.source.Height()};
    if (normal_image_.source.IsEmpty()) {
      if (auto found = ImageCache::Find(normal_image_.file, OwnerWindow() ? OwnerWindow()->ImageFolder() : L"")) {
        image = {found->width(), found->height()};
      }
    }
    size.cx = std::max(size.cx, image.cx);
    size.cy = std::max(size.cy, image.cy);
  }
  return size;
}

void Button::DescribeForProbe(ProbeFields* fields) const {
  Label::DescribeForProbe(fields);
  if (!normal_image_.IsEmpty()) fields->emplace_back("normalimage", ProbeString(normal_image_.file));
  fields->emplace_back("hot", ProbeBool(IsHot()));
}

}  // namespace ui
