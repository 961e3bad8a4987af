#include "capture_files.h"

#include <objbase.h>

#include <memory>
#include <system_error>
#include <vector>

#include "base/util/format_text.h"
#include "ui/core/image.h"

namespace {

std::wstring LowerExtension(const std::wstring& path) {
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  return ext;
}

const wchar_t* MimeForExtension(const std::wstring& ext) {
  if (ext == L"jpg" || ext == L"jpeg") return L"image/jpeg";
  if (ext == L"bmp") return L"image/bmp";
  if (ext == L"gif") return L"image/gif";
  if (ext == L"tif" || ext == L"tiff") return L"image/tiff";
  return L"image/png";
}

bool EncoderFor(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<unsigned char> buffer(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType && wcscmp(encoders[i].MimeType, mime) == 0) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

bool SaveGdiplusBitmap(Gdiplus::Bitmap* image, const std::wstring& path) {
  if (!image || image->GetLastStatus() != Gdiplus::Ok || path.empty()) return false;
  CLSID encoder{};
  if (!EncoderFor(MimeForExtension(LowerExtension(path)), &encoder)) return false;
  return image->Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

}  // namespace

std::wstring NewGuidName() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) return std::wstring();
  return nbase::FormatText(L"%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                           {guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                            guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]});
}

std::wstring TempCaptureFolder(const std::wstring& save_dir) { return save_dir + L"tmp\\"; }

std::wstring SentImagePath(const std::wstring& save_dir, const std::wstring& name) {
  return save_dir + L"\\" + name + L".png";
}

bool SaveBitmapAsPng(HBITMAP bitmap, const std::wstring& path) {
  if (!bitmap) return false;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
  return SaveGdiplusBitmap(image.get(), path);
}

bool SaveImageAsPng(const ui::Image& image, const std::wstring& path) {
  // Read only: the encoder reads the pixels; the alpha byte is ignored (the image is opaque).
  auto* scan0 = reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels()));
  Gdiplus::Bitmap bitmap(image.width(), image.height(), image.width() * 4, PixelFormat32bppRGB, scan0);
  return SaveGdiplusBitmap(&bitmap, path);
}

BackgroundPngWriter::BackgroundPngWriter(std::shared_ptr<const ui::Image> image, std::wstring path)
    : image_(std::move(image)), path_(std::move(path)) {}

BackgroundPngWriter::~BackgroundPngWriter() {
  Start();
  if (thread_.joinable()) thread_.join();
}

void BackgroundPngWriter::Start() {
  if (thread_.joinable() || !image_) return;
  auto write = [image = std::move(image_), path = std::move(path_)] {
    SaveImageAsPng(*image, path);
  };
  try {
    thread_ = std::thread([write] {
      SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
      write();
    });
  } catch (const std::system_error&) {
    write();  // no thread to be had: the file is still written, here
  }
}
