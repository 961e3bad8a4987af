#include "desktop_files.h"

#include <vector>

namespace slstub {
namespace {

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

UniqueFile OpenForWriting(const char* path, DWORD disposition) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return nullptr;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return UniqueFile(file);
}

}  // namespace

std::wstring WideFromUtf8(const char* utf8) {
  if (!utf8 || !*utf8) return {};
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (units <= 1) return {};
  std::wstring wide(units, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], units);
  wide.resize(units - 1);
  return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr,
                                        nullptr);
  if (bytes <= 1) return {};
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
  utf8.resize(bytes - 1);
  return utf8;
}

bool AppendLogLine(const char* path, const std::string& line) {
  UniqueFile file = OpenForWriting(path, OPEN_ALWAYS);
  if (!file) return false;
  SetFilePointer(file.get(), 0, nullptr, FILE_END);
  const std::string text = line + "\r\n";
  return WriteAll(file.get(), text.data(), static_cast<DWORD>(text.size()));
}

UniqueFile StartRecording(const char* path, uint32_t session, int32_t width, int32_t height) {
  UniqueFile file = OpenForWriting(path, CREATE_ALWAYS);
  if (!file) return nullptr;
  const std::string header = "SLREC 1\r\nsession " + std::to_string(session) + "\r\nsize " +
                             std::to_string(width) + "x" + std::to_string(height) + "\r\n";
  if (!WriteAll(file.get(), header.data(), static_cast<DWORD>(header.size()))) return nullptr;
  return file;
}

bool FinishRecording(UniqueFile recording) {
  static const char kTrailer[] = "end\r\n";
  return recording && WriteAll(recording.get(), kTrailer, sizeof kTrailer - 1);
}

bool WriteScreenshot(const char* path, uint32_t session, int32_t width, int32_t height) {
  // A thumbnail: 1/120 of the desktop's size, at least one pixel each way.
  const int32_t pixels_x = width / 120 > 0 ? width / 120 : 1;
  const int32_t pixels_y = height / 120 > 0 ? height / 120 : 1;
  const uint32_t row = (static_cast<uint32_t>(pixels_x) * 3 + 3) & ~3u;
  const uint32_t image_size = row * static_cast<uint32_t>(pixels_y);

  BITMAPFILEHEADER file_header = {};
  BITMAPINFOHEADER info = {};
  file_header.bfType = 0x4D42;  // "BM"
  file_header.bfOffBits = sizeof file_header + sizeof info;
  file_header.bfSize = file_header.bfOffBits + image_size;
  info.biSize = sizeof info;
  info.biWidth = pixels_x;
  info.biHeight = pixels_y;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = image_size;

  std::vector<unsigned char> image(image_size, 0);
  for (int32_t y = 0; y < pixels_y; ++y) {
    for (int32_t x = 0; x < pixels_x; ++x) {
      unsigned char* pixel = &image[y * row + x * 3];
      pixel[0] = static_cast<unsigned char>(session * 37);
      pixel[1] = static_cast<unsigned char>(x * 255 / pixels_x);
      pixel[2] = static_cast<unsigned char>(y * 255 / pixels_y);
    }
  }
  UniqueFile file = OpenForWriting(path, CREATE_ALWAYS);
  return file && WriteAll(file.get(), &file_header, sizeof file_header) &&
         WriteAll(file.get(), &info, sizeof info) &&
         WriteAll(file.get(), image.data(), image_size);
}

}  // namespace slstub
