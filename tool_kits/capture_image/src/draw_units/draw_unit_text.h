// A text annotation. While the text tool is dragged it is the dotted frame of the box to be
// (not committed); once the box is committed it holds the typed text, drawn word-wrapped into
// the rectangle between its two points in a font of the kit's global font table.
#pragma once

#include <string>

#include "draw_units/draw_unit.h"

class DrawUnitText : public DrawUnit {
 public:
  static constexpr int kDefaultFontIndex = 3;

  DrawUnitText(int x, int y, const RECT& clip, bool committed);
  bool Render(HDC dc, HBITMAP blurred, bool incremental) override;

  bool committed() const { return committed_; }
  const std::wstring& text() const { return text_; }
  void set_text(std::wstring text) { text_ = std::move(text); }
  // An index of the kit's global font table (the fonts of "global.xml" in file order); one
  // outside the table draws in the kit's default font.
  int font_index() const { return font_index_; }
  void set_font_index(int index) { font_index_ = index; }
  // Pixels by which the text is scrolled up inside the frame (cut off at the frame's top),
  // as the box it came from showed it; 0 at first. Not scaled: the font is not either.
  int scroll() const { return scroll_; }
  void set_scroll(int pixels) { scroll_ = pixels; }
  // The height in pixels that every line of `text` needs when it is word-wrapped into `width`
  // pixels in the font at `font_index`, as Render draws it; 0 for an empty text.
  static int TextHeight(const std::wstring& text, int font_index, int width);

 private:
  void DrawCommittedText(HDC dc, const RECT& box) const;
  void DrawFrame(HDC dc, const RECT& box) const;

  bool committed_;
  std::wstring text_;
  int font_index_ = kDefaultFontIndex;
  int scroll_ = 0;
};
