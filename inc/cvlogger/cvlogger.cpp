#include "cvlogger/cvlogger.h"

#include <glog/logging.h>
#include <windows.h>
#include <shlwapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace VodIdo {
namespace {

// glog's own line prefix names this header and a fixed line per severity, so that a log
// line tells which mapping wrote it; the caller's position travels in the entry text.
constexpr char kGlogSourceName[] = "cvlogger.h";
constexpr int kLineInfo = 138;
constexpr int kLineWarning = 144;
constexpr int kLineError = 150;
constexpr int kLineFatal = 156;
constexpr int kLineOther = 162;

constexpr std::size_t kSmallEntryUnits = 1024;
constexpr std::size_t kEntryLimit = 0xF000;
constexpr std::size_t kMaxFolderChars = 259;
constexpr wchar_t kEntryFormat[] = L"[%ls - %ls - %u] %ls";
constexpr wchar_t kOverflowFormat[] =
    L"[%ls - %ls - %u] cv logger buffer is bigger than 60k so it is over flow";

void ShutdownAtExit() { google::ShutdownGoogleLogging(); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool PathExists(const std::wstring& path) { return PathFileExistsW(path.c_str()) != FALSE; }

// glog opens its files through the C runtime's narrow functions, which read the ANSI code
// page. A folder whose name that code page cannot hold is handed over by its short (8.3)
// name, which is plain ASCII where the volume keeps short names.
std::string AnsiPathForGlog(const std::wstring& folder) {
  auto to_ansi = [](const std::wstring& wide, bool* lossless) {
    BOOL used_default = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                                0, nullptr, &used_default);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) {
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &out[0], n,
                          nullptr, &used_default);
    }
    *lossless = n > 0 && !used_default;
    return out;
  };
  bool lossless = false;
  std::string ansi = to_ansi(folder, &lossless);
  if (lossless || folder.empty()) return ansi;
  DWORD n = GetShortPathNameW(folder.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring short_path(n, L'\0');
    DWORD written = GetShortPathNameW(folder.c_str(), &short_path[0], n);
    if (written > 0 && written < n) {
      short_path.resize(written);
      bool short_lossless = false;
      std::string short_ansi = to_ansi(short_path, &short_lossless);
      if (short_lossless) return short_ansi;
    }
  }
  return ansi;
}

void UseFolder(const std::wstring& folder) {
  google::SetLogDestination(google::GLOG_INFO, AnsiPathForGlog(folder).c_str());
}

// The "Logger" folder inside the host executable's folder, created when missing.
void UseDefaultFolder() {
  std::vector<wchar_t> exe(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  std::wstring folder(exe.data(), n < exe.size() ? n : 0);
  std::size_t slash = folder.find_last_of(L"\\/");
  folder = (slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1));
  folder += L"Logger\\";
  if (!PathExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
  UseFolder(folder);
}

// Creates the folders of `folder` (which ends with a separator) from the top down.
bool CreateFolderChain(const std::wstring& folder) {
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (!IsSeparator(folder[i])) continue;
    std::wstring prefix = folder.substr(0, i + 1);
    if (!PathExists(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) return false;
  }
  return true;
}

int NarrowLength(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = __mingw_vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  return n;
}

int WideLength(const wchar_t* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = __mingw_vsnwprintf(nullptr, 0, format, copy);
  va_end(copy);
  return n;
}

std::wstring FormatEntry(std::size_t bound, const wchar_t* file, const wchar_t* function,
                         std::uint32_t line, const std::wstring& message) {
  std::vector<wchar_t> entry(bound, L'\0');
  __mingw_snwprintf(entry.data(), bound, kEntryFormat, file, function, line, message.c_str());
  entry.back() = L'\0';
  return std::wstring(entry.data());
}

std::wstring OverflowEntry(const wchar_t* file, const wchar_t* function, std::uint32_t line) {
  std::vector<wchar_t> entry(kSmallEntryUnits, L'\0');
  __mingw_snwprintf(entry.data(), entry.size(), kOverflowFormat, file, function, line);
  entry.back() = L'\0';
  return std::wstring(entry.data());
}

bool Dropped(std::uint8_t level, const void* file, const void* function, const void* format) {
  return level < GetLogger().min_level.load() || file == nullptr || function == nullptr ||
         format == nullptr;
}

}  // namespace

AddonLogger& GetLogger() {
  static AddonLogger* logger = [] {
    static AddonLogger instance;
    google::InitGoogleLogging("cv_logger");
    FLAGS_alsologtostderr = true;
    FLAGS_colorlogtostderr = true;
    // Entries are written through at once: the crash filter logs just before the process
    // ends, and buffered entries would be lost.
    FLAGS_logbuflevel = -1;
    // Only the information log file is wanted; it receives entries of every severity.
    google::SetLogDestination(google::GLOG_WARNING, "");
    google::SetLogDestination(google::GLOG_ERROR, "");
    google::SetLogDestination(google::GLOG_FATAL, "");
    std::atexit(ShutdownAtExit);
    return &instance;
  }();
  return *logger;
}

void SetLogFolder(const char* folder_utf8) {
  GetLogger().initialised = true;
  if (folder_utf8 == nullptr) {
    UseDefaultFolder();
    return;
  }
  std::wstring folder = Utf8ToWide(folder_utf8);
  if (folder.empty() || !IsSeparator(folder.back())) folder += L'\\';
  if (PathExists(folder)) {
    UseFolder(folder);
    return;
  }
  if (folder.size() <= kMaxFolderChars && CreateFolderChain(folder)) {
    UseFolder(folder);
    return;
  }
  UseDefaultFolder();
}

void WriteLogLine(std::uint8_t level, const std::string& text_utf8) {
  AddonLogger& logger = GetLogger();
  if (!logger.initialised) SetLogFolder(nullptr);
  switch (level) {
    case kLogInfo:
      google::LogMessage(kGlogSourceName, kLineInfo, google::GLOG_INFO).stream() << text_utf8;
      break;
    case kLogWarning:
      google::LogMessage(kGlogSourceName, kLineWarning, google::GLOG_WARNING).stream()
          << text_utf8;
      break;
    case kLogError:
      google::LogMessage(kGlogSourceName, kLineError, google::GLOG_ERROR).stream() << text_utf8;
      break;
    case kLogFatal:
      google::LogMessageFatal(kGlogSourceName, kLineFatal).stream() << text_utf8;
      break;
    default:
      google::LogMessage(kGlogSourceName, kLineOther, google::GLOG_INFO).stream() << text_utf8;
      break;
  }
}

void LogFormatA(std::uint8_t level, const wchar_t* file, const wchar_t* function,
                std::uint32_t line, const char* format, ...) {
  if (Dropped(level, file, function, format)) return;
  va_list args;
  va_start(args, format);
  int length = NarrowLength(format, args);
  if (length < 0) {
    va_end(args);
    return;
  }
  std::size_t size =
      static_cast<std::size_t>(length) + 2 * (std::wcslen(file) + std::wcslen(function)) + 43;
  std::wstring entry;
  if (size < kEntryLimit) {
    std::size_t bound = size < kSmallEntryUnits ? kSmallEntryUnits : size;
    std::vector<char> message(bound, '\0');
    __mingw_vsnprintf(message.data(), bound, format, args);
    message.back() = '\0';
    entry = FormatEntry(bound, file, function, line, Utf8ToWide(message.data()));
  } else {
    entry = OverflowEntry(file, function, line);
  }
  va_end(args);
  WriteLogLine(level, WideToUtf8(entry));
}

void LogFormatW(std::uint8_t level, const wchar_t* file, const wchar_t* function,
                std::uint32_t line, const wchar_t* format, ...) {
  if (Dropped(level, file, function, format)) return;
  va_list args;
  va_start(args, format);
  int length = WideLength(format, args);
  if (length < 0) {
    va_end(args);
    return;
  }
  std::size_t size =
      static_cast<std::size_t>(length) + std::wcslen(file) + std::wcslen(function) + 22;
  std::wstring entry;
  if (2 * size < kEntryLimit) {
    std::size_t bound = size < kSmallEntryUnits ? kSmallEntryUnits : size;
    std::vector<wchar_t> message(bound, L'\0');
    __mingw_vsnwprintf(message.data(), bound, format, args);
    message.back() = L'\0';
    entry = FormatEntry(bound, file, function, line, message.data());
  } else {
    entry = OverflowEntry(file, function, line);
  }
  va_end(args);
  WriteLogLine(level, WideToUtf8(entry));
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n < 1) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<std::size_t>(n) + 1, L'\0');
  int written =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), buffer.data(), n);
  if (written != n) return std::wstring();
  return std::wstring(buffer.data(), static_cast<std::size_t>(n));
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n < 1) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
  int written = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    buffer.data(), n, nullptr, nullptr);
  if (written != n) return std::string();
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace VodIdo
