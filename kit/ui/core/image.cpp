#include "ui/core/image.h"

#include <shlwapi.h>

#include <map>

#include "ui/core/resource_files.h"

namespace ui {
namespace {

struct ComRelease {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};

bool IsAbsoluteDiskPath(const std::wstring& name) {
  return (name.size() > 2 && name[1] == L':') || (name.size() > 1 && name[0] == L'\\' && name[1] == L'\\');
}

struct DiskStamp {
  ULONGLONG size = 0;
  FILETIME written{};
  bool operator==(const DiskStamp& o) const {
    return size == o.size && CompareFileTime(&written, &o.written) == 0;
  }
};

bool StampOf(const std::wstring& path, DiskStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp->size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp->written = data.ftLastWriteTime;
  return true;
}

struct CacheEntry {
  std::shared_ptr<Image> image;
  DiskStamp stamp;     // disk files only
  bool given = false;  // put by the program: no file behind it
};

std::map<std::wstring, CacheEntry>& Cache() {
  static std::map<std::wstring, CacheEntry> cache;
  return cache;
}

std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  std::wstring path = folder;
  if (path.back() != L'/' && path.back() != L'\\') path.push_back(L'/');
  return path + name;
}

}  // namespace

std::shared_ptr<Image> Image::Decode(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<IStream, ComRelease> stream(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream.get()));
  if (!source || source->GetLastStatus() != Gdiplus::Ok) return nullptr;
  int w = static_cast<int>(source->GetWidth());
  int h = static_cast<int>(source->GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  Gdiplus::BitmapData data{};
  data.Width = w;
  data.Height = h;
  data.Stride = w * 4;
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = pixels.data();
  Gdiplus::Rect rect(0, 0, w, h);
  if (source->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                       PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
    return nullptr;
  }
  source->UnlockBits(&data);
  return FromPixels(w, h, std::move(pixels));
}

std::shared_ptr<Image> Image::FromPixels(int width, int height, std::vector<uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return nullptr;
  std::shared_ptr<Image> image(new Image());
  image->owned_ = std::move(pixels);
  if (!image->WrapPixels(width, height, image->owned_.data(), false)) return nullptr;
  return image;
}

std::shared_ptr<Image> Image::FromOpaquePixels(int width, int height, const uint32_t* pixels,
                                               std::shared_ptr<const void> keeper) {
  if (width <= 0 || height <= 0 || !pixels) return nullptr;
  std::shared_ptr<Image> image(new Image());
  image->keeper_ = std::move(keeper);
  if (!image->WrapPixels(width, height, pixels, true)) return nullptr;
  return image;
}

bool Image::WrapPixels(int width, int height, const uint32_t* pixels, bool opaque) {
  width_ = width;
  height_ = height;
  opaque_ = opaque;
  pixels_ = pixels;
  // GDI+ only reads them (the image is never a drawing target).
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4,
                                              opaque ? PixelFormat32bppRGB : PixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)));
  return bitmap_->GetLastStatus() == Gdiplus::Ok;
}

std::shared_ptr<Image> ImageCache::Find(const std::wstring& name, const std::wstring& skin_folder) {
  if (name.empty()) return nullptr;
  auto& cache = Cache();
  auto given = cache.find(name);
  if (given != cache.end() && given->second.given) return given->second.image;
  if (IsAbsoluteDiskPath(name)) {
    DiskStamp stamp;
    if (!StampOf(name, &stamp)) return nullptr;
    auto it = cache.find(name);
    if (it != cache.end() && it->second.stamp == stamp) return it->second.image;
    std::string bytes;
    if (!ReadDiskFile(name, &bytes)) return nullptr;
    auto image = Image::Decode(bytes);
    if (image) cache[name] = CacheEntry{image, stamp};
    return image;
  }
  const std::wstring candidates[] = {JoinFolder(skin_folder, name), name, JoinFolder(L"public", name)};
  for (const auto& relative : candidates) {
    std::wstring full = ResourceFiles::FullPath(relative);
    auto it = cache.find(full);
    if (it != cache.end()) return it->second.image;
    std::string bytes;
    if (!ResourceFiles::ReadFullPath(full, &bytes)) continue;
    auto image = Image::Decode(bytes);
    if (!image) continue;
    cache[full] = CacheEntry{image, {}};
    return image;
  }
  return nullptr;
}

void ImageCache::Put(const std::wstring& name, std::shared_ptr<Image> image) {
  if (name.empty() || !image) return;
  Cache()[name] = CacheEntry{std::move(image), {}, true};
}

void ImageCache::Forget(const std::wstring& name) {
  auto it = Cache().find(name);
  if (it != Cache().end() && (it->second.given || IsAbsoluteDiskPath(name))) Cache().erase(it);
}

bool ImageCache::IsDiskPath(const std::wstring& name) { return IsAbsoluteDiskPath(name); }

void ImageCache::Clear() { Cache().clear(); }

}  // namespace ui
