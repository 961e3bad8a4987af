#include "ui/core/font.h"

#include <cwchar>

namespace ui {

HDC MeasureDc() {
  static nbase::win::ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
  return dc.get();
}

std::unique_ptr<Font> Font::Create(const FontDesc& desc) {
  std::unique_ptr<Font> font(new Font());
  font->desc_ = desc;
  LOGFONTW& lf = font->logfont_;
  lf.lfHeight = -std::max(1, desc.size);
  lf.lfWeight = desc.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = desc.italic ? TRUE : FALSE;
  lf.lfUnderline = desc.underline ? TRUE : FALSE;
  lf.lfStrikeOut = desc.strikeout ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcsncpy(lf.lfFaceName, desc.face.c_str(), LF_FACESIZE - 1);
  font->handle_.reset(CreateFontIndirectW(&lf));
  if (!font->handle_) return nullptr;

  HDC dc = MeasureDc();
  {
    nbase::win::ScopedSelectObject select(dc, font->handle_.get());
    GetTextMetricsW(dc, &font->metrics_);
  }
  font->gdiplus_ = std::make_unique<Gdiplus::Font>(dc, &lf);
  if (font->gdiplus_->GetLastStatus() != Gdiplus::Ok) font->gdiplus_.reset();
  return font;
}

Font::~Font() = default;

}  // namespace ui
