#include "ui/control/box.h"

#include <typeinfo>

#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

namespace {

// `size` less the widths of `edges`, never negative.
Size InsideEdges(Size size, const Edges& edges) {
  return {std::max(0, size.cx - edges.left - edges.right), std::max(0, size.cy - edges.top - edges.bottom)};
}

// The room `child` asks for within `available`, margins included; a stretched length counts
// as its minimum.
Size OuterExtent(Control& child, Size available) {
  const Edges& m = child.OuterMargin();
  Size s = child.MeasureDesiredSize(InsideEdges(available, m));
  if (child.FixedWidth() == kLengthStretch) s.cx = child.MinWidth();
  if (child.FixedHeight() == kLengthStretch) s.cy = child.MinHeight();
  return {s.cx + m.left + m.right, s.cy + m.top + m.bottom};
}

}  // namespace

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
  Size avail = InsideEdges({area.Width(), area.Height()}, m);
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
    Size outer = OuterExtent(*child, available);
    extent.cx = std::max(extent.cx, outer.cx);
    extent.cy = std::max(extent.cy, outer.cy);
  }
  return extent;
}

Size Box::ContentSize(Size available) {
  const Edges& p = padding_;
  Size extent = ChildrenExtent(InsideEdges(available, p));
  Size own = Control::ContentSize(available);
  return {std::max(own.cx, extent.cx + p.left + p.right), std::max(own.cy, extent.cy + p.top + p.bottom)};
}

PaintCover Box::OwnPaintCover() const {
  const std::type_info& kind = typeid(*this);
  if (kind == typeid(Box) || kind == typeid(HBox) || kind == typeid(VBox) || kind == typeid(TabBox))
    return BackgroundCover();
  return PaintCover::kContent;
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

// Reads a row (horizontal) or a column (vertical) along its line, so that HBox and VBox share
// one layout: "main" runs along the line, "cross" across it.
struct LineAxis {
  bool horizontal;

  int Main(Size s) const { return horizontal ? s.cx : s.cy; }
  int Cross(Size s) const { return horizontal ? s.cy : s.cx; }
  Size FromMainCross(int main, int cross) const {
    return horizontal ? Size{main, cross} : Size{cross, main};
  }
  int MainMargins(const Edges& m) const { return horizontal ? m.left + m.right : m.top + m.bottom; }
  int MainLead(const Edges& m) const { return horizontal ? m.left : m.top; }
  int MainTrail(const Edges& m) const { return horizontal ? m.right : m.bottom; }
  int CrossLead(const Edges& m) const { return horizontal ? m.top : m.left; }
  int CrossTrail(const Edges& m) const { return horizontal ? m.bottom : m.right; }
  int MainStart(const Rect& r) const { return horizontal ? r.left : r.top; }
  int CrossStart(const Rect& r) const { return horizontal ? r.top : r.left; }
  int CrossEnd(const Rect& r) const { return horizontal ? r.bottom : r.right; }
  Rect MakeRect(int main_pos, int cross_pos, int main_len, int cross_len) const {
    return horizontal ? Rect::FromSize(main_pos, cross_pos, main_len, cross_len)
                      : Rect::FromSize(cross_pos, main_pos, cross_len, main_len);
  }

  bool Stretches(const Control& c) const {
    return (horizontal ? c.FixedWidth() : c.FixedHeight()) == kLengthStretch;
  }
  int ClampMain(const Control& c, int length) const {
    return horizontal ? std::max(c.MinWidth(), std::min(c.MaxWidth(), length))
                      : std::max(c.MinHeight(), std::min(c.MaxHeight(), length));
  }
  bool CrossCentred(const Control& c) const {
    return horizontal ? c.VAlign() == VerticalAlign::kCenter : c.HAlign() == HorizontalAlign::kCenter;
  }
  bool CrossAtEnd(const Control& c) const {
    return horizontal ? c.VAlign() == VerticalAlign::kBottom : c.HAlign() == HorizontalAlign::kRight;
  }
};

constexpr LineAxis kRow{true};
constexpr LineAxis kColumn{false};

// A shown child of a line and its length along the line.
struct LineItem {
  Control* control;
  int main = 0;
  bool stretch = false;
};

// Fixed and automatic children take their own length, stretched children share what is left
// (the last one takes the remainder), and `gap` pixels separate neighbours.
void LayoutLine(const std::vector<std::unique_ptr<Control>>& children, const Rect& area,
                LineAxis axis, int gap) {
  const Size area_size{area.Width(), area.Height()};
  std::vector<LineItem> items;
  int used = 0;
  int stretch_count = 0;
  for (auto& child : children) {
    if (!child->IsShown()) continue;
    const Edges& m = child->OuterMargin();
    LineItem item{child.get()};
    if (axis.Stretches(*child)) {
      item.stretch = true;
      ++stretch_count;
    } else {
      item.main = axis.Main(child->MeasureDesiredSize(InsideEdges(area_size, m)));
      used += item.main;
    }
    used += axis.MainMargins(m);
    items.push_back(item);
  }
  if (items.size() > 1) used += gap * static_cast<int>(items.size() - 1);
  const int left_over = std::max(0, axis.Main(area_size) - used);
  int pos = axis.MainStart(area);
  int stretched_seen = 0;
  for (auto& item : items) {
    Control* c = item.control;
    const Edges& m = c->OuterMargin();
    if (item.stretch) {
      int share = left_over / stretch_count + (++stretched_seen == stretch_count ? left_over % stretch_count : 0);
      item.main = axis.ClampMain(*c, share);
    }
    const int avail_cross = std::max(0, axis.Cross(area_size) - axis.CrossLead(m) - axis.CrossTrail(m));
    const int cross = axis.Cross(c->MeasureDesiredSize(axis.FromMainCross(item.main, avail_cross)));
    int cross_pos = axis.CrossStart(area) + axis.CrossLead(m);
    if (axis.CrossCentred(*c)) cross_pos += (avail_cross - cross) / 2;
    else if (axis.CrossAtEnd(*c)) cross_pos = axis.CrossEnd(area) - axis.CrossTrail(m) - cross;
    pos += axis.MainLead(m);
    c->PlaceAt(axis.MakeRect(pos, cross_pos, item.main, cross));
    pos += item.main + axis.MainTrail(m) + gap;
  }
}

// Floating children lie over the line, each placed by its own margin inside the area.
template <typename Place>
void PlaceFloating(const std::vector<std::unique_ptr<Control>>& children, const Rect& area, Place place) {
  for (auto& child : children) {
    if (child->IsShown() && child->IsFloat()) place(child.get(), area);
  }
}

// The children's lengths and margins summed along the line, plus the gaps; the largest across.
Size LineExtent(const std::vector<std::unique_ptr<Control>>& children, Size available,
                LineAxis axis, int gap) {
  int main = 0;
  int cross = 0;
  int count = 0;
  for (auto& child : children) {
    if (!child->IsShown() || child->IsFloat()) continue;
    Size outer = OuterExtent(*child, available);
    main += axis.Main(outer);
    cross = std::max(cross, axis.Cross(outer));
    ++count;
  }
  if (count > 1) main += gap * (count - 1);
  return axis.FromMainCross(main, cross);
}

}  // namespace

void HBox::LayoutChildren(const Rect& area) {
  LayoutLine(children_, area, kRow, ChildMargin());
  PlaceFloating(children_, area, &Box::PlaceInArea);
}

Size HBox::ChildrenExtent(Size available) { return LineExtent(children_, available, kRow, ChildMargin()); }

void VBox::LayoutChildren(const Rect& area) {
  LayoutLine(children_, area, kColumn, ChildMargin());
  PlaceFloating(children_, area, &Box::PlaceInArea);
}

Size VBox::ChildrenExtent(Size available) { return LineExtent(children_, available, kColumn, ChildMargin()); }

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
