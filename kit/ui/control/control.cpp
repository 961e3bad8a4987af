#include "ui/control/control.h"

#include <cstdio>
#include <typeinfo>

#include "ui/control/box.h"
#include "ui/core/global_manager.h"
#include "ui/core/image.h"
#include "ui/core/language_table.h"
#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

Control::Control() = default;

Control::~Control() {
  if (window_) window_->OnControlDetached(this, true);
}

void Control::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"name") {
    name_ = value;
  } else if (name == L"width") {
    SetFixedWidth(ParseLength(value, fixed_width_));
  } else if (name == L"height") {
    SetFixedHeight(ParseLength(value, fixed_height_));
  } else if (name == L"minwidth") {
    min_width_ = std::max(0, ParseInt(value, min_width_));
  } else if (name == L"maxwidth") {
    max_width_ = std::max(0, ParseInt(value, max_width_));
  } else if (name == L"minheight") {
    min_height_ = std::max(0, ParseInt(value, min_height_));
  } else if (name == L"maxheight") {
    max_height_ = std::max(0, ParseInt(value, max_height_));
  } else if (name == L"margin") {
    SetOuterMargin(ParseEdges(value));
  } else if (name == L"halign") {
    std::wstring v = ToLowerAscii(value);
    halign_ = v == L"center" ? HorizontalAlign::kCenter : v == L"right" ? HorizontalAlign::kRight : HorizontalAlign::kLeft;
  } else if (name == L"valign") {
    std::wstring v = ToLowerAscii(value);
    valign_ = v == L"center" ? VerticalAlign::kCenter : v == L"bottom" ? VerticalAlign::kBottom : VerticalAlign::kTop;
  } else if (name == L"visible") {
    SetShown(ParseBool(value, visible_));
  } else if (name == L"float") {
    SetFloat(ParseBool(value, floating_));
  } else if (name == L"enabled") {
    SetInputEnabled(ParseBool(value, enabled_));
  } else if (name == L"mouse") {
    mouse_enabled_ = ParseBool(value, mouse_enabled_);
  } else if (name == L"keyboard") {
    keyboard_enabled_ = ParseBool(value, keyboard_enabled_);
  } else if (name == L"menu") {
    menu_ = ParseBool(value, menu_);
  } else if (name == L"bkcolor") {
    SetBackgroundColour(ColourFromText(value));
  } else if (name == L"bkimage") {
    SetBackgroundImage(value);
  } else if (name == L"bordersize") {
    border_size_ = std::max(0, ParseInt(value, 0));
  } else if (name == L"bordercolor") {
    border_colour_ = ColourFromText(value);
  } else if (name == L"borderround") {
    border_round_ = std::max(0, ParseSize(value).cx);
  } else if (name == L"tooltiptext") {
    tooltip_ = value;
  } else if (name == L"tooltiptextid") {
    tooltip_ = TextForId(value);
  } else if (name == L"class") {
    if (const std::wstring* list = GlobalManager::ClassAttributes(value)) ApplyAttributeList(*list);
  }
}

void Control::ApplyAttributeList(const std::wstring& list) {
  for (const auto& [key, value] : ParseAttributeList(list)) ApplyAttribute(key, value);
}

void Control::SetShown(bool shown) {
  if (visible_ == shown) return;
  visible_ = shown;
  if (window_) {
    if (!shown) window_->OnControlDetached(this);
    window_->ArrangeSoon();
  }
}

bool Control::IsShownInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetInputEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    hot_ = pushed_ = false;
    if (window_) window_->OnControlDetached(this);
  }
  RedrawControl();
}

bool Control::IsEnabledInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void Control::SetFixedWidth(int width) {
  if (fixed_width_ == width) return;
  fixed_width_ = width;
  ArrangeAgain();
}

void Control::SetFixedHeight(int height) {
  if (fixed_height_ == height) return;
  fixed_height_ = height;
  ArrangeAgain();
}

void Control::SetFloat(bool floating) {
  if (floating_ == floating) return;
  floating_ = floating;
  ArrangeAgain();
}

void Control::SetOuterMargin(const Edges& margin) {
  margin_ = margin;
  ArrangeAgain();
}

Size Control::ContentSize(Size available) {
  if (!bk_image_.IsEmpty()) {
    if (!bk_image_.source.IsEmpty()) return {bk_image_.source.Width(), bk_image_.source.Height()};
    if (auto image = ImageCache::Find(bk_image_.file, window_ ? window_->ImageFolder() : std::wstring())) {
      return {image->width(), image->height()};
    }
  }
  return {0, 0};
}

Size Control::MeasureDesiredSize(Size available) {
  Size size{available.cx, available.cy};
  bool need_content = fixed_width_ == kLengthAuto || fixed_height_ == kLengthAuto;
  Size content{};
  if (need_content) {
    Size hint = available;
    if (fixed_width_ >= 0) hint.cx = fixed_width_;
    if (fixed_height_ >= 0) hint.cy = fixed_height_;
    content = ContentSize(hint);
  }
  if (fixed_width_ >= 0) size.cx = fixed_width_;
  else if (fixed_width_ == kLengthAuto) size.cx = content.cx;
  if (fixed_height_ >= 0) size.cy = fixed_height_;
  else if (fixed_height_ == kLengthAuto) size.cy = content.cy;
  size.cx = std::max(min_width_, std::min(max_width_, size.cx));
  size.cy = std::max(min_height_, std::min(max_height_, size.cy));
  return size;
}

void Control::PlaceAt(const Rect& rect) { rect_ = rect; }

void Control::SetBackgroundColour(Colour colour) {
  bk_colour_ = colour;
  RedrawControl();
}

void Control::SetBackgroundImage(const std::wstring& image) {
  bk_image_ = ImageSource::Parse(image);
  // A disk file is read afresh: the same name may hold new content (a new screen capture).
  ImageCache::Forget(bk_image_.file);
  if (fixed_width_ == kLengthAuto || fixed_height_ == kLengthAuto) ArrangeAgain();
  RedrawControl();
}

void Control::SetBackgroundImage(const std::wstring& image, std::shared_ptr<Image> pixels) {
  SetBackgroundImage(image);
  if (pixels) ImageCache::Put(bk_image_.file, std::move(pixels));
}

void Control::SetBackgroundImageUtf8(const std::string& image) { SetBackgroundImage(Utf8ToWide(image)); }

void Control::RedrawControl() {
  if (window_ && !rect_.IsEmpty()) window_->InvalidateArea(rect_);
}

void Control::ArrangeAgain() {
  if (window_) window_->ArrangeSoon();
}

void Control::PaintControl(Painter& painter) {
  PaintBackgroundColour(painter);
  PaintBackgroundImage(painter);
  PaintStateImages(painter);
  PaintText(painter);
  PaintBorder(painter);
}

PaintCover Control::OwnPaintCover() const {
  return typeid(*this) == typeid(Control) ? BackgroundCover() : PaintCover::kContent;
}

PaintCover Control::BackgroundCover() const {
  const bool colour = (bk_colour_ >> 24) != 0;
  const bool border = border_size_ > 0 && (border_colour_ >> 24) != 0;
  if (!bk_image_.IsEmpty() || border || (colour && border_round_ > 0)) return PaintCover::kContent;
  return colour ? PaintCover::kFill : PaintCover::kNothing;
}

void Control::PaintBackgroundColour(Painter& painter) {
  if ((bk_colour_ >> 24) == 0) return;
  if (border_round_ > 0) painter.FillRoundRect(rect_, border_round_, bk_colour_);
  else painter.FillRect(rect_, bk_colour_);
}

void Control::PaintBackgroundImage(Painter& painter) { DrawImageSource(painter, bk_image_); }

void Control::PaintStateImages(Painter&) {}
void Control::PaintText(Painter&) {}

void Control::PaintBorder(Painter& painter) {
  if (border_size_ > 0 && (border_colour_ >> 24) != 0) painter.DrawBorder(rect_, border_size_, border_colour_);
}

bool Control::DrawImageSource(Painter& painter, const ImageSource& source) {
  if (source.IsEmpty()) return false;
  auto image = ImageCache::Find(source.file, window_ ? window_->ImageFolder() : std::wstring());
  if (!image) return false;
  Rect dest = rect_;
  if (!source.dest.IsEmpty()) dest = source.dest.Offset(rect_.left, rect_.top);
  painter.DrawImage(*image, dest, source.source, source.corner, source.fade, source.xtiled,
                    source.ytiled);
  return true;
}

Colour Control::ColourFromText(const std::wstring& text) {
  Colour c = kNoColour;
  GlobalManager::ResolveColour(text, &c);
  return c;
}

void Control::AttachEvent(EventType type, EventCallback callback) {
  handlers_[type].push_back(std::move(callback));
}

void Control::AttachBubbledEvent(EventType type, EventCallback callback) {
  bubbled_handlers_[type].push_back(std::move(callback));
}

void Control::DetachEvents(EventType type) {
  handlers_.erase(type);
  bubbled_handlers_.erase(type);
}

namespace {

// Calls the handlers of `type` and of kEventAll; false when one stops the event. The lists
// are copied first: a handler may attach or detach handlers.
bool CallHandlers(const std::map<int, std::vector<EventCallback>>& map, EventArgs& args) {
  for (int kind : {static_cast<int>(args.type), static_cast<int>(kEventAll)}) {
    auto it = map.find(kind);
    if (it == map.end()) continue;
    std::vector<EventCallback> copy = it->second;
    for (auto& handler : copy) {
      if (handler && !handler(&args)) return false;
    }
    if (args.type == kEventAll) break;
  }
  return true;
}

}  // namespace

bool Control::RaiseEvent(EventArgs& args) {
  if (!args.sender) args.sender = this;
  if (!CallHandlers(handlers_, args)) return false;
  for (Control* c = this; c; c = c->parent_) {
    if (!CallHandlers(c->bubbled_handlers_, args)) return false;
  }
  return true;
}

bool Control::FireEvent(EventType type, WPARAM wparam, LPARAM lparam) {
  EventArgs args;
  args.type = type;
  args.sender = this;
  args.wparam = wparam;
  args.lparam = lparam;
  GetCursorPos(&args.mouse_point);
  if (window_ && window_->GetHWND()) ScreenToClient(window_->GetHWND(), &args.mouse_point);
  return RaiseEvent(args);
}

void Control::DeliverInput(EventArgs& args) {
  if (!CallHandlers(handlers_, args)) return;
  HandleOwnEvent(args);
}

void Control::HandleOwnEvent(EventArgs&) {}

Control* Control::FindControlAt(POINT point) {
  if (!visible_ || !rect_.Contains(point)) return nullptr;
  return mouse_enabled_ ? this : nullptr;
}

Control* Control::FindByName(const std::wstring& name) { return name_ == name ? this : nullptr; }

void Control::CollectControls(std::vector<Control*>* out) { out->push_back(this); }

HCURSOR Control::CursorAt(POINT) const { return LoadCursorW(nullptr, IDC_ARROW); }

void Control::TakeFocus() {
  if (window_) window_->SetFocusedControl(this);
}

bool Control::HasFocus() const { return window_ && window_->FocusedControl() == this; }

void Control::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  RedrawControl();
}

void Control::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  RedrawControl();
}

void Control::AttachTo(Window* window, Box* parent) {
  window_ = window;
  parent_ = parent;
}

std::string ProbeString(const std::wstring& text) {
  std::string utf8 = WideToUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string ProbeBool(bool value) { return value ? "true" : "false"; }

void Control::DescribeForProbe(ProbeFields* fields) const {
  fields->emplace_back("kind", ProbeString(TagName()));
  fields->emplace_back("shown", ProbeBool(IsShownInTree()));
  fields->emplace_back("own_shown", ProbeBool(visible_));
  fields->emplace_back("enabled", ProbeBool(IsEnabledInTree()));
  fields->emplace_back("own_enabled", ProbeBool(enabled_));
  if (!bk_image_.IsEmpty()) fields->emplace_back("bkimage", ProbeString(bk_image_.file));
}

}  // namespace ui
