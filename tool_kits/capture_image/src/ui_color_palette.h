// The tool-options strip shown under the capture toolbar while a drawing tool is chosen:
// brush-width blocks, the blur-level slider of the mosaic and blur tools, colour swatches
// and, when the layout has one, a font-size combo for the text tool.
//
// CColorPalette builds the strip from the skin layout "capture_image/color_palette.xml",
// binds its blocks, shows the parts that fit a tool and answers the drawing surface's
// questions (colour, widths, blur level, font index). CColorBlock (tag "ColorBlock") is a
// colour swatch and CBrushBlock (tag "BrushBlock") a brush-width block; both are options, so
// the blocks of one "group" exclude each other. The capture window's control factory makes
// the two block classes; the window creates the palette, adds it to its toolbar and decides
// when it shows.
//
// Ownership: the layout owns every control, the palette included once it is added to a box.
// Every control the strip looks for is optional: a missing one is skipped. UI thread of the
// capture addon only; the select handlers run from the kit's event dispatch.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/callback/weak_callback.h"
#include "base/win/scoped_handle.h"
#include "ui/control/box.h"
#include "ui/control/check_box.h"
#include "ui/window/layout_builder.h"

namespace Gdiplus {
class SolidBrush;
}
namespace ui {
class Combo;
}

// A colour swatch: a square filled with its colour (inset by 1 pixel) and, while chosen, a
// 2-pixel white frame around it. The option's state images are painted over the square and
// under the frame, so a skin can outline each swatch and mark the chosen one. Attribute
// "color": "#RRGGBB", "#AARRGGBB" or a colour name of "global.xml" (alpha is dropped).
class CColorBlock : public ui::Option {
 public:
  CColorBlock();
  std::wstring TagName() const override { return L"ColorBlock"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintControl(ui::Painter& painter) override;

  COLORREF GetColor() const { return color_; }
  // The "color" attribute as written (a colour name or a literal).
  const std::wstring& GetColorString() const { return color_string_; }
  // The brush the square is filled with; null until a colour is applied. Each colour
  // replaces (and releases) the brush of the one before.
  HBRUSH FillBrush() const { return static_cast<HBRUSH>(fill_brush_.get()); }

 private:
  nbase::win::ScopedGdiObject fill_brush_;
  nbase::win::ScopedGdiObject hollow_brush_;
  nbase::win::ScopedGdiObject frame_pen_;
  COLORREF color_ = 0;
  std::wstring color_string_;
};

// A brush-width block. Attributes (decimal integers, read as wcstol reads them):
// "brush_width" (the pen width of the plain tools), "brush_width2" (the stroke width of the
// mosaic and blur tools) and "brush_paint_width" (the diameter of the dot painted over the
// block's images; 0 paints none).
class CBrushBlock : public ui::Option {
 public:
  CBrushBlock();
  ~CBrushBlock() override;
  std::wstring TagName() const override { return L"BrushBlock"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintControl(ui::Painter& painter) override;

  int GetBrushWidth() const { return brush_width_; }
  int GetBrushWidth2() const { return brush_width2_; }
  int GetBrushPaintWidth() const { return brush_paint_width_; }

 private:
  int brush_width_ = 0;
  int brush_width2_ = 0;
  int brush_paint_width_ = 0;
  std::unique_ptr<Gdiplus::SolidBrush> dot_brush_;  // made on the first paint of a dot
};

class CColorPalette : public ui::Box, public nbase::SupportWeakCallback {
 public:
  // As wide as its parent box; as high as its content.
  CColorPalette();

  // Builds "capture_image/color_palette.xml" with `create_control` (the capture window's
  // factory) and adds its root, shown or hidden, as the palette's child. Without the layout
  // the palette stays empty. Returns the palette.
  CColorPalette* InitPalette(const ui::LayoutBuilder::Factory& create_control, bool shown);
  // Finds the strip's controls in the palette's window and binds the select handlers; picks
  // the first colour (without an event), sets the blur level to 5 and fills the font combo's
  // item texts. Call once, after the palette is in a window's control tree.
  void InitPaletteControls();
  // Shows or hides "brush_width_box", "font_size_box", "range_box" and "color_block", those
  // of them the layout has.
  void ShowPaletteParts(bool brush_widths, bool font_size, bool range, bool colours);
  // The parts a tool uses (CaptureTool): the text tool font size and colours, the mosaic and
  // blur tools brush widths and the blur level, every other tool brush widths and colours.
  void ShowPartsForTool(int tool);

  // The slider "range" of the palette's window, truncated; 1 without one.
  int GetBlurLevel() const;
  // The index into the global font table named by the font combo's current item; 3 without
  // a combo or a current item, 0 for an item whose name does not begin with a number.
  int GetFontIndex() const;
  COLORREF GetColor() const { return color_; }
  const std::wstring& GetColorString() const { return color_string_; }
  int GetBrushWidth() const { return brush_width_; }
  int GetBlurBrushWidth() const { return blur_brush_width_; }
  // The layout's root (null without the layout).
  ui::Control* PaletteRoot() const { return color_palette_; }

 private:
  bool OnColorSelected(ui::EventArgs* event);
  bool OnBrushSelected(ui::EventArgs* event);
  void InitFontCombo();

  ui::Control* color_palette_ = nullptr;
  int brush_width_ = 1;
  int blur_brush_width_ = 10;
  COLORREF color_ = 0;
  std::wstring color_string_;
  ui::Combo* font_combo_ = nullptr;
};
