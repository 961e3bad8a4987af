// The files a capture writes: the frozen screen as "capture.png" in the save folder's "tmp\"
// folder, a sent image named by a new GUID in the save folder, and any image written as PNG
// (or the format its path's extension names) through GDI+. UI thread (GDI+ must run).
#pragma once

#include <windows.h>

#include <string>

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
