// The event file of a window test host: one UTF-8 line per event, flushed at once so that a
// test reading the file sees each event as soon as it happens. The file is owned here and
// closed by CloseEventFile (or at exit). Events written before the file opens, or when it
// could not be opened, are dropped. Any thread may write: each line goes out in one fwrite.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ui/ui.h"

namespace test_host {

// A C file that closes itself.
using ScopedFile = std::unique_ptr<FILE, int (*)(FILE*)>;

inline ScopedFile& EventFileSlot() {
  static ScopedFile file(nullptr, fclose);
  return file;
}

// Opens `path` for appending.
inline void OpenEventFile(const std::wstring& path) { EventFileSlot().reset(_wfopen(path.c_str(), L"ab")); }

inline void CloseEventFile() { EventFileSlot().reset(); }

inline void Log(const std::wstring& line) {
  FILE* file = EventFileSlot().get();
  if (!file) return;
  std::string utf8 = ui::WideToUtf8(line) + "\n";
  fwrite(utf8.data(), 1, utf8.size(), file);
  fflush(file);
}

}  // namespace test_host
