#include "ui/control/box.h"

#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

Box::Box() = default;

Box::~Box() {
  // Children go first, while this box is still a complete object for their detach hooks.
  children_.clear();
}

void Box::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"padding" || name == L"inset") {
    SetPadding(ParseEdges(value));
  } else if (name == L"childmargin") {
    SetChildMargin(ParseInt(value, 0));
  } else if (name == L"mousechild") {
    mouse_child_ = ParseBool(value, mouse_child_);
  } else {
    Control::ApplyAttribute(name, value);
  }
}

bool Box::AddChild(Control* child) { return AddChildAt(child, children_.size()); }

bool Box::AddChildAt(Control* child, size_t index) {
  if (!child) return false;
  if (index > children_.size()) index = children_.size();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::unique_ptr<Control>(child));
  child->AttachTo(OwnerWindow(), this);
  ArrangeAgain();
  return true;
}

bool Box::RemoveChild(Control* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != child) continue;
    std::unique_ptr<Control> removed = std::move(*it);
    children_.erase(it);
    if (OwnerWindow()) OwnerWindow()->OnControlDetached(removed.get(), true);
    removed.reset();
    ArrangeAgain();
    return true;
  }
  return false;
}

void Box::RemoveAllChildren() {
  while (!children_.empty()) RemoveChild(children_.back().get());
}

Control* Box::ChildAt(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

int Box::ChildIndex(const Control* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

void Box::SetPadding(const Edges& padding) {
  padding_ = padding;
  ArrangeAgain();
}

void Box::SetChildMargin(int margin) {
  child_margin_ = margin;
  ArrangeAgain();
}

void Box::AttachTo(Window* window, Box* parent) {
  Control::AttachTo(window, parent);
  for (auto& child : children_) child->AttachTo(window, this);
}

void Box::PlaceAt(const Rect& rect) {
  Control::PlaceAt(rect);
  LayoutChildren(rect.Deflated(padding_));
}

void Box::PlaceInArea(Control* child, const Rect& area) {
  const Edges& m = child->OuterMargin();
  Size avail{std::max(0, area.Width() - m.left - m.right), std::max(0, area.Height() - m.top - m.bottom)};
  Size size = child->MeasureDesiredSize(avail);
  int x = area.left + m.left;
  if (child->HAlign() == HorizontalAlign::kCenter) x = area.left + m.left + (avail.cx - size.cx) / 2;
  else if (child->HAlign() == HorizontalAlign::kRight) x = area.right - m.right - size.cx;
  int y = area.top + m.top;
  if (child->VAlign() == VerticalAlign::kCenter) y = area.top + m.top + (avail.cy - size.cy) / 2;
  else if (child->VAlign() == VerticalAlign::kBottom) y = area.bottom - m.bottom - size.cy;
  child->PlaceAt(Rect::FromSize(x, y, size.cx, size.cy));
}

void Box::LayoutChildren(const Rect& area) {
  for (auto& child : children_) {
    if (child->IsShown()) PlaceInArea(child.get(), area);
  }
}

Size Box::ChildrenExtent(Size available) {
  Size extent{};
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    Size avail{std::max(0, available.cx - m.left - m.right), std::max(0, available.cy - m.top - m.bottom)};
    Size s = child->MeasureDesiredSize(avail);
    if (child->FixedWidth() == kLengthStretch) s.cx = child->MinWidth();
    if (child->FixedHeight() == kLengthStretch) s.cy = child->MinHeight();
    extent.cx = std::max(extent.cx, s.cx + m.left + m.right);
    extent.cy = std::max(extent.cy, s.cy + m.top + m.bottom);
  }
  return extent;
}

Size Box::ContentSize(Size available) {
  const Edges& p = padding_;
  Size inner{std::max(0, available.cx - p.left - p.right), std::max(0, available.cy - p.top - p.bottom)};
  Size extent = ChildrenExtent(inner);
  Size own = Control::ContentSize(available);
  return {std::max(own.cx, extent.cx + p.left + p.right), std::max(own.cy, extent.cy + p.top + p.bottom)};
}

void Box::PaintControl(Painter& painter) {
  Control::PaintControl(painter);
  Painter::ClipScope inside(painter, rect_);
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Rect& r = child->Bounds();
    if (r.Intersect(painter.clip()).IsEmpty()) continue;
    Painter::ClipScope scope(painter, r);
    child->PaintControl(painter);
  }
}

Control* Box::FindControlAt(POINT point) {
  if (!IsShown() || !rect_.Contains(point)) return nullptr;
  if (mouse_child_) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if (Control* hit = (*it)->FindControlAt(point)) return hit;
    }
  }
  return IsMouseEnabled() ? this : nullptr;
}

Control* Box::FindByName(const std::wstring& name) {
  if (Control::FindByName(name)) return this;
  for (auto& child : children_) {
    if (Control* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

void Box::CollectControls(std::vector<Control*>* out) {
  out->push_back(this);
  for (auto& child : children_) child->CollectControls(out);
}

namespace {

// One axis of a row or column layout.
struct AxisItem {
  Control* control;
  int main = 0;        // size along the axis
  bool stretch = false;
};

}  // namespace

void HBox::LayoutChildren(const Rect& area) {
  std::vector<AxisItem> items;
  int used = 0;
  int stretch_count = 0;
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    AxisItem item{child.get()};
    if (child->FixedWidth() == kLengthStretch) {
      item.stretch = true;
      ++stretch_count;
    } else {
      Size avail{std::max(0, area.Width() - m.left - m.right), std::max(0, area.Height() - m.top - m.bottom)};
      item.main = child->MeasureDesiredSize(avail).cx;
      used += item.main;
    }
    used += m.left + m.right;
    items.push_back(item);
  }
  if (items.size() > 1) used += ChildMargin() * static_cast<int>(items.size() - 1);
  int left_over = std::max(0, area.Width() - used);
  int x = area.left;
  int stretched_seen = 0;
  for (auto& item : items) {
    Control* c = item.control;
    const Edges& m = c->OuterMargin();
    if (item.stretch) {
      int share = left_over / stretch_count + (++stretched_seen == stretch_count ? left_over % stretch_count : 0);
      item.main = std::max(c->MinWidth(), std::min(c->MaxWidth(), share));
    }
    int avail_h = std::max(0, area.Height() - m.top - m.bottom);
    Size size = c->MeasureDesiredSize({item.main, avail_h});
    int h = size.cy;
    int y = area.top + m.top;
    if (c->VAlign() == VerticalAlign::kCenter) y = area.top + m.top + (avail_h - h) / 2;
    else if (c->VAlign() == VerticalAlign::kBottom) y = area.bottom - m.bottom - h;
    x += m.left;
    c->PlaceAt(Rect::FromSize(x, y, item.main, h));
    x += item.main + m.right + ChildMargin();
  }
}

Size HBox::ChildrenExtent(Size available) {
  Size extent{};
  int count = 0;
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    Size avail{std::max(0, available.cx - m.left - m.right), std::max(0, available.cy - m.top - m.bottom)};
    Size s = child->MeasureDesiredSize(avail);
    if (child->FixedWidth() == kLengthStretch) s.cx = child->MinWidth();
    if (child->FixedHeight() == kLengthStretch) s.cy = child->MinHeight();
    extent.cx += s.cx + m.left + m.right;
    extent.cy = std::max(extent.cy, s.cy + m.top + m.bottom);
    ++count;
  }
  if (count > 1) extent.cx += ChildMargin() * (count - 1);
  return extent;
}

void VBox::LayoutChildren(const Rect& area) {
  std::vector<AxisItem> items;
  int used = 0;
  int stretch_count = 0;
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    AxisItem item{child.get()};
    if (child->FixedHeight() == kLengthStretch) {
      item.stretch = true;
      ++stretch_count;
    } else {
      Size avail{std::max(0, area.Width() - m.left - m.right), std::max(0, area.Height() - m.top - m.bottom)};
      item.main = child->MeasureDesiredSize(avail).cy;
      used += item.main;
    }
    used += m.top + m.bottom;
    items.push_back(item);
  }
  if (items.size() > 1) used += ChildMargin() * static_cast<int>(items.size() - 1);
  int left_over = std::max(0, area.Height() - used);
  int y = area.top;
  int stretched_seen = 0;
  for (auto& item : items) {
    Control* c = item.control;
    const Edges& m = c->OuterMargin();
    if (item.stretch) {
      int share = left_over / stretch_count + (++stretched_seen == stretch_count ? left_over % stretch_count : 0);
      item.main = std::max(c->MinHeight(), std::min(c->MaxHeight(), share));
    }
    int avail_w = std::max(0, area.Width() - m.left - m.right);
    Size size = c->MeasureDesiredSize({avail_w, item.main});
    int w = size.cx;
    int x = area.left + m.left;
    if (c->HAlign() == HorizontalAlign::kCenter) x = area.left + m.left + (avail_w - w) / 2;
    else if (c->HAlign() == HorizontalAlign::kRight) x = area.right - m.right - w;
    y += m.top;
    c->PlaceAt(Rect::FromSize(x, y, w, item.main));
    y += item.main + m.bottom + ChildMargin();
  }
}

Size VBox::ChildrenExtent(Size available) {
  Size extent{};
  int count = 0;
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    Size avail{std::max(0, available.cx - m.left - m.right), std::max(0, available.cy - m.top - m.bottom)};
    Size s = child->MeasureDesiredSize(avail);
    if (child->FixedWidth() == kLengthStretch) s.cx = child->MinWidth();
    if (child->FixedHeight() == kLengthStretch) s.cy = child->MinHeight();
    extent.cy += s.cy + m.top + m.bottom;
    extent.cx = std::max(extent.cx, s.cx + m.left + m.right);
    ++count;
  }
  if (count > 1) extent.cy += ChildMargin() * (count - 1);
  return extent;
}

void TabBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    current_ = std::max(0, ParseInt(value, 0));
  } else if (name == L"fadeswitch") {
    fade_switch_ = ParseBool(value, false);
  } else {
    Box::ApplyAttribute(name, value);
  }
}

bool TabBox::ShowTabPage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  current_ = index;
  for (int i = 0; i < PageCount(); ++i) children_[i]->SetShown(i == index);
  RedrawControl();
  return true;
}

void TabBox::FinishLayout() {
  if (PageCount() == 0) return;
  if (current_ >= PageCount()) current_ = 0;
  ShowTabPage(current_);
}

void TabBox::DescribeForProbe(ProbeFields* fields) const {
  Box::DescribeForProbe(fields);
  fields->emplace_back("page", std::to_string(current_));
}

}  // namespace ui
