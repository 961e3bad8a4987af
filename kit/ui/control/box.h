// Containers. A Box owns its children and stacks them on top of each other inside its
// padding: each child takes its own size (fixed, automatic or stretched) and is placed by
// its alignment and outer margin (so margins position children absolutely). HBox and VBox
// lay their children out in a row or a column: fixed and automatic children take their size,
// stretched children share what is left, hidden children take no space, and "childmargin"
// puts a gap between neighbours. TabBox shows one child (page) at a time.
//
// Attributes (besides those of Control): padding ("l,t,r,b"), childmargin, mousechild;
// TabBox: selectedid (initial page), fadeswitch (accepted; pages switch at once).
#pragma once

#include <memory>
#include <vector>

#include "ui/control/control.h"

namespace ui {

class Box : public Control {
 public:
  Box();
  ~Box() override;
  std::wstring TagName() const override { return L"Box"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  // Takes ownership of `child` (created with new, or released from a unique_ptr).
  bool AddChild(Control* child);
  bool AddChildAt(Control* child, size_t index);
  // Removes and destroys `child`; false when it is not a child of this box.
  bool RemoveChild(Control* child);
  void RemoveAllChildren();
  size_t ChildCount() const { return children_.size(); }
  Control* ChildAt(size_t index) const;
  int ChildIndex(const Control* child) const;

  const Edges& Padding() const { return padding_; }
  void SetPadding(const Edges& padding);
  int ChildMargin() const { return child_margin_; }
  void SetChildMargin(int margin);

  void PlaceAt(const Rect& rect) override;
  void PaintControl(Painter& painter) override;
  PaintCover OwnPaintCover() const override;
  Control* FindControlAt(POINT point) override;
  Control* FindByName(const std::wstring& name) override;
  void CollectControls(std::vector<Control*>* out) override;
  void AttachTo(Window* window, Box* parent) override;

 protected:
  Size ContentSize(Size available) override;
  // Places the shown children inside `area` (the box's rectangle less its padding).
  virtual void LayoutChildren(const Rect& area);
  // Size of the children's arrangement within `available` (for automatic lengths).
  virtual Size ChildrenExtent(Size available);
  // Places one child inside `area` by its own size, alignment and margin.
  static void PlaceInArea(Control* child, const Rect& area);

  std::vector<std::unique_ptr<Control>> children_;

 private:
  Edges padding_;
  int child_margin_ = 0;
  bool mouse_child_ = true;
};

class HBox : public Box {
 public:
  std::wstring TagName() const override { return L"HBox"; }

 protected:
  void LayoutChildren(const Rect& area) override;
  Size ChildrenExtent(Size available) override;
};

class VBox : public Box {
 public:
  std::wstring TagName() const override { return L"VBox"; }

 protected:
  void LayoutChildren(const Rect& area) override;
  Size ChildrenExtent(Size available) override;
};

class TabBox : public Box {
 public:
  std::wstring TagName() const override { return L"TabBox"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  // Shows page `index` and hides the others; false when there is no such page.
  bool ShowTabPage(int index);
  int CurrentPage() const { return current_; }
  int PageCount() const { return static_cast<int>(children_.size()); }
  // Applies the initial page once the layout is built.
  void FinishLayout();
  void DescribeForProbe(ProbeFields* fields) const override;

 private:
  int current_ = 0;
  bool fade_switch_ = false;
};

}  // namespace ui
