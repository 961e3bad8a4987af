#include "ui/control/slider.h"

#include <cmath>
#include <cwchar>

#include "ui/core/image.h"
#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

Slider::Slider() { SetMouseEnabled(true); }

void Slider::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"thumbsize") {
    Size size = ParseSize(value);
    if (size.cx > 0 && size.cy > 0) thumb_size_ = size;
    RedrawControl();
  } else if (name == L"thumbnormalimage") {
    thumb_normal_ = ImageSource::Parse(value);
  } else if (name == L"thumbhotimage") {
    thumb_hot_ = ImageSource::Parse(value);
  } else if (name == L"thumbpushedimage") {
    thumb_pushed_ = ImageSource::Parse(value);
  } else if (name == L"thumbcolor") {
    thumb_colour_ = ColourFromText(value);
  } else if (name == L"step") {
    double step = std::wcstod(value.c_str(), nullptr);
    step_ = step > 0 ? step : 0;
  } else {
    Progress::ApplyAttribute(name, value);
  }
}

Rect Slider::ThumbRect() const {
  const double span = Maximum() - Minimum();
  const double share = span > 0 ? (ProgressValue() - Minimum()) / span : 0;
  if (IsHorizontal()) {
    int travel = std::max(0, rect_.Width() - thumb_size_.cx);
    int x = rect_.left + static_cast<int>(travel * share + 0.5);
    int y = rect_.top + (rect_.Height() - thumb_size_.cy) / 2;
    return Rect::FromSize(x, y, thumb_size_.cx, thumb_size_.cy);
  }
  int travel = std::max(0, rect_.Height() - thumb_size_.cy);
  int y = rect_.bottom - thumb_size_.cy - static_cast<int>(travel * share + 0.5);
  int x = rect_.left + (rect_.Width() - thumb_size_.cx) / 2;
  return Rect::FromSize(x, y, thumb_size_.cx, thumb_size_.cy);
}

void Slider::MoveTo(POINT point) {
  const double span = Maximum() - Minimum();
  if (span <= 0) return;
  double share = 0;
  if (IsHorizontal()) {
    int travel = rect_.Width() - thumb_size_.cx;
    share = travel > 0 ? static_cast<double>(point.x - rect_.left - thumb_size_.cx / 2) / travel : 0;
  } else {
    int travel = rect_.Height() - thumb_size_.cy;
    share = travel > 0 ? static_cast<double>(rect_.bottom - thumb_size_.cy / 2 - point.y) / travel : 0;
  }
  share = std::max(0.0, std::min(1.0, share));
  double value = Minimum() + share * span;
  if (step_ > 0) value = Minimum() + std::floor((value - Minimum()) / step_ + 0.5) * step_;
  const double before = ProgressValue();
  SetProgressValue(value);
  if (ProgressValue() != before) FireEvent(kEventValueChange);
}

void Slider::HandleOwnEvent(EventArgs& args) {
  if (!IsEnabledInTree()) return;
  switch (args.type) {
    case kEventMouseButtonDown:
    case kEventMouseDoubleClick:
      dragging_ = true;
      MoveTo(args.mouse_point);
      break;
    case kEventMouseMove:
      if (dragging_ && IsPushed()) MoveTo(args.mouse_point);
      break;
    case kEventMouseButtonUp:
      dragging_ = false;
      RedrawControl();
      break;
    default:
      break;
  }
}

void Slider::PaintStateImages(Painter& painter) {
  Progress::PaintStateImages(painter);
  const Rect thumb = ThumbRect();
  const ImageSource* image = &thumb_normal_;
  if (IsPushed() && !thumb_pushed_.IsEmpty()) image = &thumb_pushed_;
  else if (IsHot() && !thumb_hot_.IsEmpty()) image = &thumb_hot_;
  if (!image->IsEmpty()) {
    if (auto found = ImageCache::Find(image->file, OwnerWindow() ? OwnerWindow()->ImageFolder() : L"")) {
      painter.DrawImage(*found, thumb, image->source, image->corner, image->fade);
      return;
    }
  }
  if ((thumb_colour_ >> 24) != 0) painter.FillRoundRect(thumb, std::min(thumb.Width(), thumb.Height()) / 2, thumb_colour_);
}

}  // namespace ui
