// ui::Control: the base of every element of a layout. A control has a name, a place in its
// parent (fixed, automatic or stretched width and height, an outer margin, an alignment),
// visibility and input flags, a background colour and image, a border, and event handlers.
// Boxes (ui::Box) own their children; the window owns the root. Controls live on the UI
// thread of their window and are reached through raw pointers that stay valid until the
// control is removed from its box or the window forgets its root (after its last message).
//
// Layout attributes understood by every control (see kit/ui/README.md):
//   name, width, height ("auto", "stretch" or pixels), minwidth, maxwidth, minheight,
//   maxheight, margin ("l,t,r,b"), halign (left|center|right), valign (top|center|bottom),
//   visible, enabled, mouse, keyboard, menu, bkcolor, bkimage, bordersize, bordercolor,
//   borderround, tooltiptext, tooltiptextid, class, fade, float ("true": placed by its
//   margin's left and top inside its parent, outside a row's or column's line).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/control/event.h"
#include "ui/core/attribute_values.h"
#include "ui/core/geometry.h"

namespace ui {

class Box;
class Image;
class Painter;
class Window;

enum class HorizontalAlign { kLeft, kCenter, kRight };
enum class VerticalAlign { kTop, kCenter, kBottom };

// Extra facts a control reports to the test probe: (key, JSON value) pairs.
using ProbeFields = std::vector<std::pair<std::string, std::string>>;

// What a control's own painting (without its children) puts on the screen, which tells the
// window how much to repaint when the control moves or changes size: nothing; one uniform
// fill (only the area that the control newly covers or no longer covers changes); or
// content placed by its rectangle (all of the old and the new area).
enum class PaintCover { kNothing, kFill, kContent };

class Control {
 public:
  Control();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The XML tag this control is built from ("Control", "Button", ...).
  virtual std::wstring TagName() const { return L"Control"; }

  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& name) { name_ = name; }
  Window* OwnerWindow() const { return window_; }
  Box* Parent() const { return parent_; }

  // Applies one layout attribute; unknown names are ignored.
  virtual void ApplyAttribute(const std::wstring& name, const std::wstring& value);
  // Applies `key="value" ...` in order (a style class's text).
  void ApplyAttributeList(const std::wstring& list);

  // Visibility and input.
  bool IsShown() const { return visible_; }
  virtual void SetShown(bool shown);
  bool IsShownInTree() const;  // shown, and every ancestor too
  bool IsInputEnabled() const { return enabled_; }
  virtual void SetInputEnabled(bool enabled);
  bool IsEnabledInTree() const;
  bool IsMouseEnabled() const { return mouse_enabled_; }
  void SetMouseEnabled(bool enabled) { mouse_enabled_ = enabled; }
  bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  void SetKeyboardEnabled(bool enabled) { keyboard_enabled_ = enabled; }
  bool WantsMenu() const { return menu_; }

  // Size and place.
  int FixedWidth() const { return fixed_width_; }
  int FixedHeight() const { return fixed_height_; }
  void SetFixedWidth(int width);    // pixels, kLengthAuto or kLengthStretch
  void SetFixedHeight(int height);
  int MinWidth() const { return min_width_; }
  int MaxWidth() const { return max_width_; }
  int MinHeight() const { return min_height_; }
  int MaxHeight() const { return max_height_; }
  const Edges& OuterMargin() const { return margin_; }
  void SetOuterMargin(const Edges& margin);
  HorizontalAlign HAlign() const { return halign_; }
  VerticalAlign VAlign() const { return valign_; }
  // A floating control is placed by its margin inside its parent, outside any line layout.
  bool IsFloat() const { return floating_; }
  void SetFloat(bool floating);
  // The control's rectangle in window client coordinates.
  const Rect& Bounds() const { return rect_; }

  // The size the control wants within `available`: fixed lengths as given, automatic ones
  // from the content, stretched ones as `available`; clamped to the min/max sizes.
  virtual Size MeasureDesiredSize(Size available);
  // Places the control (and, for boxes, its children).
  virtual void PlaceAt(const Rect& rect);

  // Look.
  void SetBackgroundColour(Colour colour);
  Colour BackgroundColour() const { return bk_colour_; }
  // An image name or description (see ImageSource); empty removes the image. An absolute
  // disk path is read anew from its file, never taken from an earlier cached copy.
  void SetBackgroundImage(const std::wstring& image);
  // Shows `pixels` as the background under the name `image` (no file is read for it; a file
  // of that name may be written later). Null pixels: as SetBackgroundImage(image).
  void SetBackgroundImage(const std::wstring& image, std::shared_ptr<Image> pixels);
  void SetBackgroundImageUtf8(const std::string& image);
  const ImageSource& BackgroundImage() const { return bk_image_; }
  const std::wstring& ToolTipText() const { return tooltip_; }
  // Asks the window to repaint the control.
  void RedrawControl();
  // Asks the window to lay its controls out again (a size or visibility changed).
  void ArrangeAgain();

  // Painting (the window calls PaintControl for every shown control it repaints).
  virtual void PaintControl(Painter& painter);
  // See PaintCover. The kit's plain controls and boxes report what their background paints;
  // every other class reports kContent unless it overrides this (a class that paints
  // nothing until it has something to show may report less while it is empty).
  virtual PaintCover OwnPaintCover() const;

  // Events.
  void AttachEvent(EventType type, EventCallback callback);
  void AttachBubbledEvent(EventType type, EventCallback callback);
  void DetachEvents(EventType type);
  // Raises a notification from this control (see event.h). False when a handler stopped it.
  bool RaiseEvent(EventArgs& args);
  bool FireEvent(EventType type, WPARAM wparam = 0, LPARAM lparam = 0);
  // Delivers input: the control's own handlers of that kind first, then HandleOwnEvent.
  void DeliverInput(EventArgs& args);
  // The control's reaction to input (hover, press, keys); the default does nothing.
  virtual void HandleOwnEvent(EventArgs& args);

  // Tree.
  virtual Control* FindControlAt(POINT point);  // the deepest shown control under point
  virtual Control* FindByName(const std::wstring& name);
  virtual void CollectControls(std::vector<Control*>* out);
  // Whether clicks on this control belong to it rather than moving the window (caption).
  virtual bool IsInteractive() const { return false; }
  virtual HCURSOR CursorAt(POINT point) const;

  // Keyboard focus.
  void TakeFocus();
  bool HasFocus() const;

  // States the window maintains.
  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }
  void SetHot(bool hot);
  void SetPushed(bool pushed);

  // Facts for the test probe (name, rectangle and the kind's own state).
  virtual void DescribeForProbe(ProbeFields* fields) const;

  // Attaches the control (and its subtree) to a window and parent; the kit calls this.
  virtual void AttachTo(Window* window, Box* parent);

 protected:
  // Painting steps, in order.
  virtual void PaintBackgroundColour(Painter& painter);
  virtual void PaintBackgroundImage(Painter& painter);
  virtual void PaintStateImages(Painter& painter);
  virtual void PaintText(Painter& painter);
  virtual void PaintBorder(Painter& painter);
  // Draws an image description inside the control; false when the image is missing.
  bool DrawImageSource(Painter& painter, const ImageSource& source);
  // The natural size of the content for automatic lengths (the background image's size).
  virtual Size ContentSize(Size available);
  // Resolves a colour attribute (literal or name of "global.xml"); 0 when unknown.
  static Colour ColourFromText(const std::wstring& text);
  // What the background colour, image and border paint (see OwnPaintCover).
  PaintCover BackgroundCover() const;

  Rect rect_;

 private:
  friend class Window;
  // The part of the window the control covered when the window last arranged it (empty
  // while hidden); the window compares it with the new one to repaint only what changed.
  Rect arranged_area_;

  Window* window_ = nullptr;
  Box* parent_ = nullptr;
  std::wstring name_;
  std::wstring tooltip_;
  int fixed_width_ = kLengthStretch;
  int fixed_height_ = kLengthStretch;
  int min_width_ = 0;
  int max_width_ = 1 << 20;
  int min_height_ = 0;
  int max_height_ = 1 << 20;
  Edges margin_;
  HorizontalAlign halign_ = HorizontalAlign::kLeft;
  VerticalAlign valign_ = VerticalAlign::kTop;
  bool visible_ = true;
  bool floating_ = false;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = false;
  bool menu_ = false;
  bool hot_ = false;
  bool pushed_ = false;
  Colour bk_colour_ = kNoColour;
  ImageSource bk_image_;
  int border_size_ = 0;
  Colour border_colour_ = kNoColour;
  int border_round_ = 0;
  std::map<int, std::vector<EventCallback>> handlers_;
  std::map<int, std::vector<EventCallback>> bubbled_handlers_;
};

// Helpers for the probe's JSON values.
std::string ProbeString(const std::wstring& text);
std::string ProbeBool(bool value);

}  // namespace ui
