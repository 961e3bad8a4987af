#include "draw_units/texture_stroke.h"

#include "ui/core/font.h"  // the GDI+ headers, with what they need from windows.h

TextureStroke::TextureStroke(HDC dc, HBITMAP texture, int width) : width_(width) {
  if (!dc || !texture) return;
  graphics_ = std::make_unique<Gdiplus::Graphics>(dc);
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(texture, static_cast<HPALETTE>(nullptr));
  if (graphics_->GetLastStatus() != Gdiplus::Ok || bitmap_->GetLastStatus() != Gdiplus::Ok) return;
  brush_ = std::make_unique<Gdiplus::TextureBrush>(bitmap_.get());
  if (brush_->GetLastStatus() != Gdiplus::Ok) return;
  pen_ = std::make_unique<Gdiplus::Pen>(brush_.get(), static_cast<Gdiplus::REAL>(width));
  ok_ = pen_->GetLastStatus() == Gdiplus::Ok;
}

// Released in reverse order: the pen before its brush, the brush before its bitmap.
TextureStroke::~TextureStroke() {
  pen_.reset();
  brush_.reset();
  bitmap_.reset();
  graphics_.reset();
}

void TextureStroke::Dot(POINT centre) {
  if (!ok_) return;
  const int half = width_ / 2;
  Check(graphics_->FillEllipse(brush_.get(), static_cast<INT>(centre.x - half), static_cast<INT>(centre.y - half),
                               width_, width_));
}

void TextureStroke::Line(POINT from, POINT to) {
  if (!ok_) return;
  Check(graphics_->DrawLine(pen_.get(), static_cast<INT>(from.x), static_cast<INT>(from.y), static_cast<INT>(to.x),
                            static_cast<INT>(to.y)));
}

void TextureStroke::Check(int status) {
  if (status != Gdiplus::Ok) ok_ = false;
}
