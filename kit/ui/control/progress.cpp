#include "ui/control/progress.h"

#include <cwchar>

#include "ui/core/image.h"
#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

void Progress::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"min") {
    SetRange(std::wcstod(value.c_str(), nullptr), max_);
  } else if (name == L"max") {
    SetRange(min_, std::wcstod(value.c_str(), nullptr));
  } else if (name == L"value") {
    SetProgressValue(std::wcstod(value.c_str(), nullptr));
  } else if (name == L"horizontal") {
    horizontal_ = ParseBool(value, horizontal_);
  } else if (name == L"progressimage" || name == L"foreimage") {
    fore_image_ = ImageSource::Parse(value);
  } else if (name == L"progresscolor") {
    fore_colour_ = ColourFromText(value);
  } else {
    Label::ApplyAttribute(name, value);
  }
}

void Progress::SetRange(double minimum, double maximum) {
  min_ = minimum;
  max_ = maximum > minimum ? maximum : minimum;
  SetProgressValue(value_);
}

void Progress::SetProgressValue(double value) {
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  if (value == value_) return;
  value_ = value;
  RedrawControl();
}

void Progress::PaintStateImages(Painter& painter) {
  if (max_ <= min_) return;
  double share = (value_ - min_) / (max_ - min_);
  Rect filled = rect_;
  if (horizontal_) {
    filled.right = rect_.left + static_cast<int>(rect_.Width() * share + 0.5);
  } else {
    filled.top = rect_.bottom - static_cast<int>(rect_.Height() * share + 0.5);
  }
  if (filled.IsEmpty()) return;
  if ((fore_colour_ >> 24) != 0) painter.FillRect(filled, fore_colour_);
  if (fore_image_.IsEmpty()) return;
  auto image = ImageCache::Find(fore_image_.file, OwnerWindow() ? OwnerWindow()->ImageFolder() : L"");
  if (!image) return;
  painter.DrawImage(*image, filled, fore_image_.source, fore_image_.corner, fore_image_.fade);
}

void Progress::DescribeForProbe(ProbeFields* fields) const {
  Label::DescribeForProbe(fields);
  fields->emplace_back("value", std::to_string(value_));
}

}  // namespace ui
