// One font of the kit: a GDI font handle (used to measure text and by code that draws
// with GDI) and its GDI+ twin (used to draw text onto alpha surfaces), with its metrics.
// Created by the global font table (the <Font> entries of "global.xml") or by a control
// for its own formats. UI thread only.
#pragma once

#include <windows.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out, and min/max,
// which NOMINMAX removes.
#include <objidl.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <string>

#include "base/win/scoped_handle.h"

namespace ui {

struct FontDesc {
  std::wstring id;    // what layouts name it by ("font" attribute); may be empty
  std::wstring face;  // e.g. "Microsoft YaHei"
  int size = 12;      // character height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

class Font {
 public:
  // Null when GDI cannot create the font.
  static std::unique_ptr<Font> Create(const FontDesc& desc);
  ~Font();

  const FontDesc& desc() const { return desc_; }
  HFONT handle() const { return handle_.get(); }
  Gdiplus::Font* gdiplus() const { return gdiplus_.get(); }
  const TEXTMETRICW& metrics() const { return metrics_; }
  const LOGFONTW& logfont() const { return logfont_; }

 private:
  Font() = default;
  FontDesc desc_;
  LOGFONTW logfont_{};
  nbase::win::ScopedFont handle_;
  std::unique_ptr<Gdiplus::Font> gdiplus_;
  TEXTMETRICW metrics_{};
};

// A memory DC compatible with the screen for measuring text (UI thread).
HDC MeasureDc();

}  // namespace ui
