// Builds a control tree from a layout file:
//   <?xml version="1.0" encoding="utf-8"?>
//   <Window size="456,207" caption="0,0,0,40" shadowattached="false" text="Title">
//     <Class name="btn" value="width=&quot;auto&quot; font=&quot;2&quot;"/>   (window-local)
//     <VBox bkimage="toast.png"> ... controls ... </VBox>                     (the root)
//   </Window>
// Window attributes: size, mininfo, maxinfo, caption ("l,t,r,b": the band from t to b,
// inset by l and r, moves the window), sizebox, roundcorner, shadowattached, text, textid.
// A control's attributes are applied in this order: the defaults of its tag from
// "global.xml", then its own attributes as written, where class="name" applies the class
// (window-local first, else global) at that point. UI thread (fonts and images).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/control/control.h"

namespace ui {

struct WindowLayoutInfo {
  Size size;
  Size min_size;
  Size max_size;
  Edges caption;
  Edges sizebox;
  int round_corner = 0;
  bool shadow_attached = true;
  std::wstring title;
};

class LayoutBuilder {
 public:
  using Factory = std::function<Control*(const std::wstring& tag)>;

  // The root control of the layout, or null (with `error` set) when the XML cannot be
  // parsed or holds no control. `custom` is asked first for every tag (it may return null).
  static std::unique_ptr<Control> Build(const std::string& utf8_xml, const Factory& custom,
                                        WindowLayoutInfo* info, std::wstring* error);
  // Builds the layout file `relative` (under the resource root, as ResourceFiles reads it);
  // null, with `error` set, when it cannot be read or built. For parts of a window that a
  // program builds itself and adds to a box (a strip of options, a panel).
  static std::unique_ptr<Control> BuildFromXml(const std::wstring& relative, const Factory& custom,
                                               std::wstring* error = nullptr);
  // A kit control for a tag ("Control", "Box", "HBox", "VBox", "TabBox", "Label", "Button",
  // "CheckBox", "Option", "Progress", "Slider", "Combo", "ListLabelElement", "RichEdit"); null
  // for other tags.
  static Control* CreateBuiltIn(const std::wstring& tag);
};

}  // namespace ui
