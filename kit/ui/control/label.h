// ui::Label: a control that shows a text in one of the skin's fonts. Automatic sizes follow
// the text (a multi-line label with a fixed or stretched width grows in height).
//
// Attributes (besides those of Control): text, textid (a string-table id), font (an id or
// index of the global font table), normaltextcolor (or textcolor), disabledtextcolor,
// align (any of left, center, right, top, vcenter, bottom), singleline (default true),
// textpadding ("l,t,r,b"), endellipsis (cut a too long single line with "...").
#pragma once

#include <string>

#include "ui/control/control.h"
#include "ui/core/text_layout.h"

namespace ui {

class Font;

class Label : public Control {
 public:
  Label();
  std::wstring TagName() const override { return L"Label"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  const std::wstring& LabelText() const { return text_; }
  void SetLabelText(const std::wstring& text);
  // The id of the global font table the text uses.
  void SetFontId(const std::wstring& id);
  Font* CurrentFont() const;
  // A colour name of "global.xml" or a literal "#AARRGGBB".
  void SetNormalTextColour(const std::wstring& colour);
  Colour NormalTextColour() const { return text_colour_; }
  void SetTextPadding(const Edges& padding);
  bool IsSingleLine() const { return single_line_; }
  void SetSingleLine(bool single_line);

  void DescribeForProbe(ProbeFields* fields) const override;

 protected:
  void PaintText(Painter& painter) override;
  Size ContentSize(Size available) override;
  // The text colour for the control's present state.
  virtual Colour CurrentTextColour() const;
  Colour disabled_text_colour_ = 0xFFA0A0A0;
  TextAlign text_align_ = TextAlign::kLeft;
  VerticalAlign text_valign_ = VerticalAlign::kCenter;

 private:
  std::wstring DisplayText(int width) const;

  std::wstring text_;
  std::wstring font_id_;
  Colour text_colour_ = 0xFF000000;
  Edges text_padding_;
  bool single_line_ = true;
  bool end_ellipsis_ = false;
};

}  // namespace ui
