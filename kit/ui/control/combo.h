// ui::Combo: a button that shows the text of its current item and, when clicked, drops the
// list of its items below itself (a popup window of the kit). Clicking an item there makes it
// current and raises kEventSelect on the combo; Escape, a click outside the list or the list
// losing activation close it without a change.
//
// The items are the combo's child elements in the layout, in order (usually Labels; the tag
// "ListLabelElement" is a Label): an item's name is its value, its text is what shows. They
// live in the combo's list box (ListBox()), which is not part of the window's control tree:
// the combo owns it, and while the list is dropped its popup window holds it.
//
// Attributes (besides those of Button): cursel (the initial current index; default -1, none),
// dropboxsize ("w,h": the list's size; w 0 takes the combo's width, h 0 the items' heights),
// itemheight (of items without a height of their own; default 24), itemhotcolor (the item
// under the mouse; default #FFDDE8F8), dropbkcolor (the list's background; default white).
// UI thread only.
#pragma once

#include <memory>

#include "ui/control/box.h"
#include "ui/control/button.h"

namespace ui {

class ComboDropWindow;

class Combo : public Button {
 public:
  Combo();
  ~Combo() override;
  std::wstring TagName() const override { return L"Combo"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  // A click drops the list.
  void Activate() override;

  // Appends an item (taken over).
  void AddItem(Control* item);
  size_t ItemCount() const;
  // The items' box (always valid; while dropped it shows in the drop window).
  Box* ListBox() const { return list_; }
  Control* ItemAt(size_t index) const;
  int CurrentIndex() const { return current_; }
  // Makes item `index` current (-1: none) and shows its text; with `notify` a change raises
  // kEventSelect. False for an index outside the items.
  bool SetCurrentIndex(int index, bool notify = false);

  bool IsDropped() const { return drop_ != nullptr; }
  void CloseDropList();
  void DescribeForProbe(ProbeFields* fields) const override;

 private:
  friend class ComboDropWindow;
  // The drop window is gone and hands the list back.
  void OnDropClosed(std::unique_ptr<Box> list);
  void ShowCurrentText();

  Box* list_ = nullptr;
  std::unique_ptr<Box> owned_list_;  // null while the drop window holds the list
  ComboDropWindow* drop_ = nullptr;
  int current_ = -1;
  int pending_current_ = -1;  // "cursel" before the items exist
  Size drop_size_;
  int item_height_ = 24;
  Colour item_hot_colour_ = 0xFFDDE8F8;
  Colour drop_bk_colour_ = 0xFFFFFFFF;
};

}  // namespace ui
