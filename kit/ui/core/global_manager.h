// The kit's process-wide skin state: start-up and shut-down (GDI+, "global.xml", the string
// table), the global font table, named colours, style classes, per-tag defaults and the
// custom-control factory. A program starts the skin once on its UI thread before it creates
// windows and shuts it down after the last window is gone. UI thread only.
//
// "global.xml" looks like:
//   <Global>
//     <Font id="0" name="Microsoft YaHei" size="12"/>            (font index = file order)
//     <TextColor name="white" value="#FFFFFFFF"/>
//     <Class name="btn" value="width=&quot;auto&quot; font=&quot;2&quot;"/>
//     <Default name="Button" value="align=&quot;center&quot;"/> (applied to every Button first)
//   </Global>
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/attribute_values.h"
#include "ui/core/font.h"

namespace ui {

class Control;
// Makes a control for an XML tag the kit does not know; null lets the kit decide.
using ControlFactory = std::function<Control*(const std::wstring& tag)>;

class GlobalManager {
 public:
  // Points the kit at its skin (resource root: a folder, or a prefix inside the skin archive
  // set with ResourceFiles::SetSkinArchive), starts GDI+, reads "global.xml" and the string
  // table "gdstrings.ini" under the root. Missing files leave the kit without those
  // definitions. Returns false only when GDI+ cannot start.
  static bool Startup(const std::wstring& resource_root, ControlFactory factory = nullptr);
  // Releases images and fonts and shuts GDI+ down. Every window must be gone.
  static void Shutdown();
  static ULONG_PTR GdiplusToken();
  // Starts GDI+ unless it runs; false when it cannot start.
  static bool StartGdiplus();

  // Reads "global.xml" under the resource root (replacing earlier definitions).
  static bool LoadGlobalSkin();
  // Parses the text of a "global.xml".
  static bool LoadGlobalSkinText(const std::string& utf8_xml);

  // Fonts: by id (the <Font id>), else by index when the text is a number.
  static int AddFont(const FontDesc& desc);
  static Font* FontById(const std::wstring& id);
  static Font* FontAt(size_t index);
  static size_t FontCount();
  // The <Font default="true"> entry, else the first, else a built-in 12-pixel face.
  static Font* DefaultFont();
  static void ReleaseFonts();

  static void AddColour(const std::wstring& name, Colour colour);
  // A literal ("#AARRGGBB", "#RRGGBB") or a colour name of "global.xml".
  static bool ResolveColour(const std::wstring& text, Colour* out);

  static void AddClass(const std::wstring& name, const std::wstring& attributes);
  static const std::wstring* ClassAttributes(const std::wstring& name);
  static void AddTagDefault(const std::wstring& tag, const std::wstring& attributes);
  static const std::wstring* TagDefaults(const std::wstring& tag);

  static void SetControlFactory(ControlFactory factory);
  static const ControlFactory& GlobalControlFactory();
};

}  // namespace ui
