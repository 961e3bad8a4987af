// A decoded skin image (PNG, JPEG, BMP, ICO through GDI+) held as 32-bit premultiplied
// pixels, so drawing it onto the kit's alpha surfaces keeps its transparency.
// Images are shared by the image cache; UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/core/font.h"  // GDI+ headers

namespace ui {

class Image {
 public:
  // Null when the bytes are not an image GDI+ can decode.
  static std::shared_ptr<Image> Decode(const std::string& bytes);
  // Premultiplied ARGB pixels, top-down rows.
  static std::shared_ptr<Image> FromPixels(int width, int height, std::vector<uint32_t> pixels);
  // Opaque pixels held by another owner, shown without a copy (a screen grab): top-down rows
  // of 0x??RRGGBB words whose top byte is never read, as every pixel is fully opaque.
  // `keeper` keeps the pixels alive and unchanged as long as the image lives.
  static std::shared_ptr<Image> FromOpaquePixels(int width, int height, const uint32_t* pixels,
                                                 std::shared_ptr<const void> keeper);

  int width() const { return width_; }
  int height() const { return height_; }
  // Every pixel fully opaque: the top byte of the words is not alpha and must not be read.
  bool opaque() const { return opaque_; }
  Gdiplus::Bitmap* bitmap() const { return bitmap_.get(); }
  // width x height words, top-down rows.
  const uint32_t* pixels() const { return pixels_; }

 private:
  Image() = default;
  bool WrapPixels(int width, int height, const uint32_t* pixels, bool opaque);
  int width_ = 0;
  int height_ = 0;
  bool opaque_ = false;
  const uint32_t* pixels_ = nullptr;
  std::vector<uint32_t> owned_;        // the pixels, when the image holds them itself
  std::shared_ptr<const void> keeper_;  // the pixels' owner, when another holds them
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;  // over the pixels
};

// Finds images by the names layouts use. A name is looked up, in order, in the window's
// skin folder, at the resource root and in its "public" folder; an absolute disk path
// ("C:\..." or "\\server\...") is read from disk, and re-read when the file changes.
// A disk file is also read anew whenever a control names it as its image (SetBackgroundImage
// calls Forget), so a file rewritten under the same name never shows its earlier content.
// A program may also give the pixels of a name itself (Put): the name then finds them,
// whether or not a file of that name exists, until it is forgotten.
class ImageCache {
 public:
  static std::shared_ptr<Image> Find(const std::wstring& name, const std::wstring& skin_folder);
  // `image` is what `name` shows from now on (no file is read for it).
  static void Put(const std::wstring& name, std::shared_ptr<Image> image);
  // Drops the cached image of an absolute disk path, and any image given by Put.
  static void Forget(const std::wstring& name);
  static bool IsDiskPath(const std::wstring& name);
  static void Clear();
};

}  // namespace ui
