// ui::RichEdit: an editable text drawn by the kit itself (no child window), so it works on
// per-pixel alpha (layered) windows, which cannot show child windows such as the system's
// rich edit. It edits one line or, with "multiline", several lines with word wrap and
// vertical scrolling; it shows a caret and a selection, takes typing (including text that
// an input method composes), Backspace/Delete, arrows with Shift and Ctrl, Home/End,
// PageUp/PageDown, Ctrl+A/C/X/V and the mouse (click, drag, double click, wheel), and raises
// kEventTextChange after every change of its text (typed or written by code) and
// kEventReturn for Enter in a single line. Each character keeps a format (font, colour);
// RTF streamed in through SendToTextHost(EM_STREAMIN) keeps its bold, italic, underline,
// sizes and colours.
//
// Attributes (besides those of Control): text, font, normaltextcolor (or textcolor),
// disabledtextcolor, textpadding, multiline, readonly, wantreturn, returnmsgwantctrl (a
// multi-line edit breaks the line on Enter and raises kEventReturn only for Ctrl+Enter),
// wanttab, wordwrap, maxchar, prompttext, prompttextid, promptcolor, caretcolor,
// selectioncolor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/control/control.h"
#include "ui/control/rtf_reader.h"
#include "ui/core/text_layout.h"

namespace ui {

class RichEdit : public Control {
 public:
  RichEdit();
  ~RichEdit() override;
  std::wstring TagName() const override { return L"RichEdit"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  // The text, paragraphs separated by '\n'.
  std::wstring ReadEditText() const { return text_; }
  // Replaces the whole text ("\r\n" and "\r" become '\n'; a single line keeps its first
  // line); raises kEventTextChange when it changed.
  void WriteEditText(const std::wstring& text);
  // The font for text without a format of its own: an id or index of the global font table.
  void SetEditFont(const std::wstring& font_id);
  void SetEditFont(int font_index) { SetEditFont(std::to_wstring(font_index)); }
  // A colour name of "global.xml" or a literal; applies to text without its own colour.
  void SetEditTextColour(const std::wstring& colour);
  void SetEditTextColour(Colour colour);
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  bool IsMultiLine() const { return multi_line_; }
  void SetSelection(size_t begin, size_t end);
  size_t CaretIndex() const { return caret_; }

  // The rich edit's text-host messages: EM_STREAMIN (SF_TEXT, SF_RTF, SF_UNICODE,
  // SFF_SELECTION), WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, EM_SETSEL, EM_REPLACESEL,
  // EM_SETREADONLY, EM_LIMITTEXT, EM_EXLIMITTEXT, EM_GETLINECOUNT. Others return 0.
  LRESULT SendToTextHost(UINT message, WPARAM wparam, LPARAM lparam);
  // This control always has its text services.
  bool HasTextServices() const { return true; }

  void HandleOwnEvent(EventArgs& args) override;
  bool IsInteractive() const override { return true; }
  HCURSOR CursorAt(POINT point) const override;
  bool AcceptsWheel() const { return multi_line_; }
  void DescribeForProbe(ProbeFields* fields) const override;

  // Scroll offset of a multi-line edit (pixels from the top).
  int ScrollOffset() const { return scroll_y_; }

 protected:
  void PaintText(Painter& painter) override;
  Size ContentSize(Size available) override;

 private:
  struct Format {
    RtfCharStyle style;           // empty parts follow the control's defaults
    std::unique_ptr<Font> font;   // made when the style names its own face, size or weight
  };

  // The style's own font, made from the control's font; null when the style names no face,
  // size or weight of its own (the control's font serves).
  std::unique_ptr<Font> FontForStyle(const RtfCharStyle& style) const;
  Rect TextArea() const;
  void EnsureLayout();
  void InvalidateLayout();
  std::vector<TextFormat> ResolveFormats() const;
  uint16_t FormatIndexFor(const RtfCharStyle& style);
  void ReplaceRange(size_t begin, size_t end, const std::wstring& text, const std::vector<uint16_t>* formats,
                    bool notify);
  void InsertTyped(const std::wstring& text);
  void DeleteSelectionOr(int direction);
  bool HasSelection() const { return anchor_ != caret_; }
  size_t SelBegin() const { return std::min(anchor_, caret_); }
  size_t SelEnd() const { return std::max(anchor_, caret_); }
  void MoveCaret(size_t index, bool extend);
  void ScrollToCaret();
  void ShowCaret(bool visible);
  void RestartBlink();
  void PlaceImeWindow();
  POINT CaretPoint() const;  // top-left of the caret in client coordinates
  size_t IndexAt(POINT client_point);
  size_t WordBoundary(size_t index, int direction) const;
  void CopySelection();
  void PasteClipboard();
  void OnKeyDown(EventArgs& args);
  LRESULT StreamIn(WPARAM format, LPARAM edit_stream);

  std::wstring text_;
  std::vector<uint16_t> format_of_;
  std::vector<Format> formats_;  // formats_[0] is the default
  std::wstring font_id_;
  Colour text_colour_ = 0xFF000000;
  Colour disabled_text_colour_ = 0xFFA0A0A0;
  Colour prompt_colour_ = 0xFFA0A0A0;
  Colour caret_colour_ = 0xFF000000;
  Colour selection_colour_ = 0xFFADD6FF;
  std::wstring prompt_;
  Edges text_padding_;
  bool multi_line_ = false;
  bool read_only_ = false;
  bool want_return_ = false;
  bool return_wants_ctrl_ = false;  // multi-line: Enter breaks the line, Ctrl+Enter is kEventReturn
  bool want_tab_ = false;
  bool word_wrap_ = true;
  size_t max_chars_ = 0;  // 0: no limit for typing
  size_t caret_ = 0;
  size_t anchor_ = 0;
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  int preferred_x_ = -1;  // column kept by up/down moves
  bool dragging_ = false;
  bool caret_shown_ = false;
  UINT_PTR blink_timer_ = 0;
  TextLayout layout_;
  bool layout_valid_ = false;
  int layout_width_ = -1;
};

}  // namespace ui
