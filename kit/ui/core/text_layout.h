// Lays text out in lines (paragraphs at '\n', optional word wrap with line breaks between
// CJK characters and after blanks) and draws it with GDI+ at positions measured with GDI,
// so labels and edits paint correctly onto alpha surfaces and carets land between the
// glyphs that are drawn. Each character may have its own format (font and colour).
// UI thread (it measures with the kit's shared DC).
#pragma once

#include <string>
#include <vector>

#include "ui/core/attribute_values.h"
#include "ui/core/font.h"
#include "ui/core/geometry.h"

namespace ui {

struct TextFormat {
  Font* font = nullptr;  // not owned; null means the default font
  Colour colour = 0xFF000000;
};

enum class TextAlign { kLeft, kCenter, kRight };

class TextLayout {
 public:
  struct Line {
    size_t begin = 0;  // first character
    size_t end = 0;    // one past the last character drawn (line break excluded)
    size_t next = 0;   // first character of the next line
    int top = 0;
    int height = 0;
    int ascent = 0;
    int width = 0;     // without trailing blanks
  };

  // `format_of[i]` indexes `formats` for character i; empty means format 0 for all.
  // `wrap_width` <= 0 means no wrapping.
  void Build(const std::wstring& text, const std::vector<uint16_t>& format_of,
             const std::vector<TextFormat>& formats, int wrap_width);
  // One format for the whole text.
  void Build(const std::wstring& text, const TextFormat& format, int wrap_width);

  const std::vector<Line>& lines() const { return lines_; }
  const std::wstring& text() const { return text_; }
  Size Extent() const { return extent_; }

  size_t LineOfIndex(size_t index) const;
  // x of the caret before `index`, relative to its line's start.
  int XOfIndex(size_t index) const;
  // The caret index nearest to (x, y) (relative to the layout's origin, left aligned).
  size_t IndexAtPoint(int x, int y) const;
  // The caret index of the same line's x on another line.
  size_t IndexOnLineAtX(size_t line, int x) const;

  // Draws the lines that meet `clip`; `origin` is the top-left of line 0; each line is
  // aligned inside `box_width`. Characters in [sel_begin, sel_end) get `sel_colour` behind.
  void Draw(Gdiplus::Graphics& g, POINT origin, int box_width, TextAlign align, const Rect& clip,
            size_t sel_begin = 0, size_t sel_end = 0, Colour sel_colour = 0) const;
  int AlignOffset(const Line& line, int box_width, TextAlign align) const;

  // Width of `text` in `font` on one line.
  static int MeasureWidth(const std::wstring& text, Font* font);

 private:
  const TextFormat& FormatOf(size_t index) const;
  void Measure();
  void BreakLines(int wrap_width);

  std::wstring text_;
  std::vector<uint16_t> format_of_;
  std::vector<TextFormat> formats_;
  std::vector<int> advance_;  // per character
  std::vector<Line> lines_;
  Size extent_;
};

}  // namespace ui
