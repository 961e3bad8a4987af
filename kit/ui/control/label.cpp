#include "ui/control/label.h"

#include "ui/core/global_manager.h"
#include "ui/core/language_table.h"
#include "ui/core/render.h"

namespace ui {

Label::Label() { SetMouseEnabled(true); }

void Label::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"text") {
    SetLabelText(value);
  } else if (name == L"textid") {
    SetLabelText(TextForId(value));
  } else if (name == L"font") {
    SetFontId(value);
  } else if (name == L"normaltextcolor" || name == L"textcolor") {
    SetNormalTextColour(value);
  } else if (name == L"disabledtextcolor") {
    disabled_text_colour_ = ColourFromText(value);
  } else if (name == L"align") {
    std::wstring v = ToLowerAscii(value);
    for (wchar_t& c : v) {
      if (c == L',' || c == L'|') c = L' ';
    }
    size_t pos = 0;
    while (pos < v.size()) {
      size_t end = v.find(L' ', pos);
      if (end == std::wstring::npos) end = v.size();
      std::wstring token = v.substr(pos, end - pos);
      pos = end + 1;
      if (token == L"left") text_align_ = TextAlign::kLeft;
      else if (token == L"center") text_align_ = TextAlign::kCenter;
      else if (token == L"right") text_align_ = TextAlign::kRight;
      else if (token == L"top") text_valign_ = VerticalAlign::kTop;
      else if (token == L"vcenter") text_valign_ = VerticalAlign::kCenter;
      else if (token == L"bottom") text_valign_ = VerticalAlign::kBottom;
    }
  } else if (name == L"singleline") {
    SetSingleLine(ParseBool(value, single_line_));
  } else if (name == L"multiline") {
    SetSingleLine(!ParseBool(value, !single_line_));
  } else if (name == L"textpadding") {
    SetTextPadding(ParseEdges(value));
  } else if (name == L"endellipsis") {
    end_ellipsis_ = ParseBool(value, end_ellipsis_);
  } else {
    Control::ApplyAttribute(name, value);
  }
}

void Label::SetLabelText(const std::wstring& text) {
  if (text_ == text) return;
  text_ = text;
  if (FixedWidth() == kLengthAuto || FixedHeight() == kLengthAuto) ArrangeAgain();
  RedrawControl();
}

void Label::SetFontId(const std::wstring& id) {
  font_id_ = id;
  ArrangeAgain();
  RedrawControl();
}

Font* Label::CurrentFont() const { return GlobalManager::FontById(font_id_); }

void Label::SetNormalTextColour(const std::wstring& colour) {
  text_colour_ = ColourFromText(colour);
  RedrawControl();
}

void Label::SetTextPadding(const Edges& padding) {
  text_padding_ = padding;
  ArrangeAgain();
}

void Label::SetSingleLine(bool single_line) {
  single_line_ = single_line;
  ArrangeAgain();
}

Colour Label::CurrentTextColour() const {
  return IsEnabledInTree() ? text_colour_ : disabled_text_colour_;
}

std::wstring Label::DisplayText(int width) const {
  if (!single_line_ || !end_ellipsis_ || width <= 0) return text_;
  Font* font = CurrentFont();
  if (TextLayout::MeasureWidth(text_, font) <= width) return text_;
  const std::wstring ellipsis = L"...";
  std::wstring cut = text_;
  while (!cut.empty() && TextLayout::MeasureWidth(cut + ellipsis, font) > width) cut.pop_back();
  return cut + ellipsis;
}

Size Label::ContentSize(Size available) {
  int wrap = 0;
  if (!single_line_) wrap = std::max(1, available.cx - text_padding_.left - text_padding_.right);
  TextLayout layout;
  TextFormat format{CurrentFont(), text_colour_};
  layout.Build(text_, format, wrap);
  Size extent = layout.Extent();
  Size own = Control::ContentSize(available);
  return {std::max(own.cx, extent.cx + text_padding_.left + text_padding_.right),
          std::max(own.cy, extent.cy + text_padding_.top + text_padding_.bottom)};
}

void Label::PaintText(Painter& painter) {
  if (text_.empty()) return;
  Rect area = rect_.Deflated(text_padding_);
  if (area.IsEmpty()) return;
  TextLayout layout;
  TextFormat format{CurrentFont(), CurrentTextColour()};
  layout.Build(DisplayText(area.Width()), format, single_line_ ? 0 : area.Width());
  int y = area.top;
  if (text_valign_ == VerticalAlign::kCenter) y = area.top + (area.Height() - layout.Extent().cy) / 2;
  else if (text_valign_ == VerticalAlign::kBottom) y = area.bottom - layout.Extent().cy;
  Painter::ClipScope scope(painter, rect_);
  layout.Draw(painter.graphics(), POINT{area.left, y}, area.Width(), text_align_, painter.clip());
}

void Label::DescribeForProbe(ProbeFields* fields) const {
  Control::DescribeForProbe(fields);
  fields->emplace_back("text", ProbeString(text_));
  char colour[16];
  snprintf(colour, sizeof colour, "\"#%08X\"", static_cast<unsigned>(CurrentTextColour()));
  fields->emplace_back("textcolor", colour);
}

}  // namespace ui
