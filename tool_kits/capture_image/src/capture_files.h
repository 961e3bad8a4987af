// The files a capture writes: the frozen screen as "capture.png" in the save folder's "tmp\"
// folder, a sent image named by a new GUID in the save folder, and any image written as PNG
// (or the format its path's extension names) through GDI+. UI thread (GDI+ must run).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

namespace ui {
class Image;
}

// 32 lower-case hexadecimal digits of a new GUID (its fields in their numeric values, no
// separators); empty when no GUID can be made.
std::wstring NewGuidName();
// The save folder followed directly by "tmp\" (no separator is inserted, so the folder lies
// inside the save folder only when that ends in one).
std::wstring TempCaptureFolder(const std::wstring& save_dir);
// The save folder, "\", the name and ".png".
std::wstring SentImagePath(const std::wstring& save_dir, const std::wstring& name);
// Writes `bitmap` to `path` in the format its extension names (".png", ".jpg", ".jpeg",
// ".bmp", ".gif", ".tif", ".tiff"; any other: PNG). True only when the encoder succeeded.
// The bitmap stays the caller's.
bool SaveBitmapAsPng(HBITMAP bitmap, const std::wstring& path);
// The same for the pixels of a kit image (opaque).
bool SaveImageAsPng(const ui::Image& image, const std::wstring& path);

// Writes an image as PNG on a thread of its own, so the UI thread does not wait for the
// encoder (the frozen screen of a 4K display takes most of a second). The writing begins
// with Start, so its owner can let more urgent work go first (the encoder would share the
// processor with the first frame); it begins at the latest when the writer goes, which waits
// for the file (before GDI+ may shut down). The image stays alive until the file is written.
// The thread runs below normal priority. Made, started and destroyed on the UI thread.
class BackgroundPngWriter {
 public:
  BackgroundPngWriter(std::shared_ptr<const ui::Image> image, std::wstring path);
  ~BackgroundPngWriter();
  BackgroundPngWriter(const BackgroundPngWriter&) = delete;
  BackgroundPngWriter& operator=(const BackgroundPngWriter&) = delete;

  // Begins the writing; once only (later calls do nothing).
  void Start();
  bool IsStarted() const { return thread_.joinable(); }

 private:
  std::shared_ptr<const ui::Image> image_;
  std::wstring path_;
  std::thread thread_;
};
