// Reads the part of RTF that documents such as a licence text use: paragraphs and line
// breaks, tabs, bold, italic and underline, font sizes, the font and colour tables, \uN
// characters and \'hh bytes in the document's code page. Pictures, headers, fields'
// instructions, style sheets and unknown "\*" destinations are skipped. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/attribute_values.h"

namespace ui {

struct RtfCharStyle {
  std::wstring face;  // empty: the control's own face
  int size_px = 0;    // 0: the control's own size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Colour colour = kNoColour;  // no colour: the control's own
  bool operator==(const RtfCharStyle& o) const {
    return face == o.face && size_px == o.size_px && bold == o.bold && italic == o.italic &&
           underline == o.underline && colour == o.colour;
  }
};

struct RtfDocument {
  std::wstring text;              // paragraphs end in '\n'
  std::vector<uint16_t> style_of;  // per character, index into styles
  std::vector<RtfCharStyle> styles;
};

// False when the data does not start with "{\rtf".
bool ParseRtf(std::string_view data, RtfDocument* out);

}  // namespace ui
