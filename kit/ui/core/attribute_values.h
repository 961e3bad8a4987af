// Parsing of the texts that layout attributes carry: numbers, booleans, edge lists,
// lengths, colours, attribute lists and image descriptions. Pure functions; any thread.
// A value that cannot be parsed gives the fallback the caller names (never an exception).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/geometry.h"

namespace ui {

// 0xAARRGGBB; alpha 0 with all bits 0 means "no colour" where a colour is optional.
using Colour = uint32_t;
constexpr Colour kNoColour = 0;

bool ParseBool(const std::wstring& text, bool fallback);
int ParseInt(const std::wstring& text, int fallback);
// The number a text begins with, read as the C runtime's wcstol reads base 10: leading
// blanks and a sign allowed, digits up to the first other character ("12px" is 12); 0 when
// no digit follows. For values a skin names by number in a longer text (item names).
int ParseLeadingInt(const std::wstring& text);
// "auto", "stretch" or a number of pixels.
int ParseLength(const std::wstring& text, int fallback);
// "l,t,r,b"; a single number applies to all four edges.
Edges ParseEdges(const std::wstring& text);
// "cx,cy".
Size ParseSize(const std::wstring& text);
// "#AARRGGBB", "#RRGGBB" (opaque) or "0x..." forms. Names are resolved by the caller.
bool ParseColourLiteral(const std::wstring& text, Colour* out);

// `key="value" key2='value2' key3=value3` as the <Class> and <Default> entries of a skin
// carry them; pairs in text order.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& text);

// An image attribute: a plain file name, or `file='x.png' source='l,t,r,b' corner='l,t,r,b'
// dest='l,t,r,b' fade='200' xtiled='true' ytiled='true'`.
struct ImageSource {
  std::wstring file;  // empty: no image
  Rect source;        // empty: the whole image
  Edges corner;       // nine-slice corners kept unscaled
  Rect dest;          // empty: the whole control; else relative to the control's top left
  int fade = 255;     // 0..255 opacity
  bool xtiled = false;
  bool ytiled = false;
  std::wstring text;  // the attribute as given

  static ImageSource Parse(const std::wstring& text);
  bool IsEmpty() const { return file.empty(); }
};

// UTF-8 <-> UTF-16 as the kit's base converts them (invalid input becomes U+FFFD).
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring TrimSpaces(const std::wstring& text);
std::wstring ToLowerAscii(std::wstring text);

}  // namespace ui
