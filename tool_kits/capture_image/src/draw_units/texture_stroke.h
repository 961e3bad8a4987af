// Paints a mosaic or blur stroke: round dots and lines of a given width filled with a copy of
// the picture (the mosaic or blurred DIB), tiled from the device origin so that the copy lines
// up pixel for pixel with what lies beneath. GDI+ must be running. UI thread only.
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Bitmap;
class Graphics;
class Pen;
class TextureBrush;
}  // namespace Gdiplus

class TextureStroke {
 public:
  // Prepares to paint `texture` into `dc` with strokes `width` pixels wide.
  TextureStroke(HDC dc, HBITMAP texture, int width);
  ~TextureStroke();
  TextureStroke(const TextureStroke&) = delete;
  TextureStroke& operator=(const TextureStroke&) = delete;

  // False when GDI+ could not take the texture or a piece could not be painted: the picture
  // under the stroke then shows as it was.
  bool ok() const { return ok_; }

  // A width x width dot with its top-left corner at centre - width / 2 (integer halves).
  void Dot(POINT centre);
  // A line from `from` to `to` of the stroke's width.
  void Line(POINT from, POINT to);

 private:
  void Check(int status);

  int width_;
  bool ok_ = false;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::TextureBrush> brush_;
  std::unique_ptr<Gdiplus::Pen> pen_;
};
