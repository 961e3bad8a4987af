// Files that the library writes at paths given by its caller (UTF-8): client and remote
// logs, desktop recordings and screenshots. Each returns false when the file cannot be
// written (the caller reports SL_ERR_FILE).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace slstub {

std::wstring WideFromUtf8(const char* utf8);
std::string Utf8FromWide(const std::wstring& wide);

struct FileCloser {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
using UniqueFile = std::unique_ptr<void, FileCloser>;

// Appends one line to a log file, creating it when missing.
bool AppendLogLine(const char* path, const std::string& line);

// An open recording: a header at the start, a trailer when stopped.
UniqueFile StartRecording(const char* path, uint32_t session, int32_t width, int32_t height);
bool FinishRecording(UniqueFile recording);

// A small 24-bit BMP picture of the session (width x height pixels, colour by session).
bool WriteScreenshot(const char* path, uint32_t session, int32_t width, int32_t height);

}  // namespace slstub
