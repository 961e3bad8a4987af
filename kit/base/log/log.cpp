#include "base/log/log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/util/string_util.h"
#include "base/win/scoped_handle.h"

namespace nbase {
namespace {

constexpr DWORD kCopyBlock = 0x3000;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Keeps the caller's last error code across the logger's own calls.
class LastErrorKeeper {
 public:
  LastErrorKeeper() : saved_(::GetLastError()) {}
  ~LastErrorKeeper() { ::SetLastError(saved_); }

 private:
  DWORD saved_;
};

const char* BaseName(const char* source) {
  if (!source) return "";
  const char* base = source;
  for (const char* p = source; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  return base;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Copies the bytes of `from` starting at `offset` into a new file `to`.
bool CopyTail(const std::wstring& from, uint64_t offset, const std::wstring& to) {
  win::ScopedFileHandle source(::CreateFileW(from.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source) return false;
  LARGE_INTEGER start;
  start.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(source.get(), start, nullptr, FILE_BEGIN)) return false;
  win::ScopedFileHandle target(::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) return false;
  std::vector<char> block(kCopyBlock);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(source.get(), block.data(), kCopyBlock, &read, nullptr)) return false;
    if (read == 0) return true;
    if (!WriteAll(target.get(), block.data(), read)) return false;
  }
}

}  // namespace

Log_Impl* Log_Impl::GetInstance() {
  static Log_Impl instance;
  return &instance;
}

void Log_Impl::SetLogDir(const std::wstring& dir) {
  std::lock_guard<std::mutex> guard(lock_);
  dir_ = dir;
}

void Log_Impl::SetLogFilePrefix(const std::wstring& prefix) {
  std::lock_guard<std::mutex> guard(lock_);
  prefix_ = prefix;
}

void Log_Impl::AddFlags(unsigned flags) {
  std::lock_guard<std::mutex> guard(lock_);
  flags_ |= flags;
}

void Log_Impl::SetLogLevel(int level) {
  std::lock_guard<std::mutex> guard(lock_);
  level_ = level;
}

int Log_Impl::GetLogLevel() const {
  std::lock_guard<std::mutex> guard(lock_);
  return level_;
}

std::wstring Log_Impl::GetLogFilePath() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (dir_.empty()) return {};
  std::wstring path = dir_;
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  if (!(flags_ & kFlagNoDateInName)) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    path += StringPrintf(L"%04u%02u%02u_", now.wYear, now.wMonth, now.wDay);
  }
  return path + prefix_ + L".txt";
}

bool Log_Impl::TrimLogFile(const std::wstring& path) {
  LastErrorKeeper keep_error;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) {
    win::ScopedFileHandle created(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return created.is_valid();
  }
  uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size < kTrimThreshold) return true;

  const std::wstring old_path = path + L".old";
  if (!CopyTail(path, size - kTrimKeep, old_path)) {
    ::DeleteFileW(old_path.c_str());
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (!::DeleteFileW(path.c_str())) {
    ::DeleteFileW(old_path.c_str());
    return false;
  }
  return ::MoveFileW(old_path.c_str(), path.c_str()) != FALSE;
}

const char* Log_Impl::LevelTag(int level) {
  static const char* const kTags[] = {"LV_KER", "LV_ASS", "LV_ERR", "LV_WAR",
                                      "LV_INT", "LV_APP", "LV_PRO"};
  return level >= LV_KER && level <= LV_PRO ? kTags[level] : "NONE";
}

std::string Log_Impl::LineHeader(int level, const char* source, int line) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return StringPrintf("[%04u-%02u-%02u %02u:%02u:%02u %lu/%lu %s:%d %s] ", now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond,
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      static_cast<unsigned long>(::GetCurrentThreadId()), BaseName(source), line,
                      LevelTag(level));
}

void Log_Impl::WriteLog(int level, const char* source, int line, const wchar_t* format, ...) {
  LastErrorKeeper keep_error;
  va_list args;
  va_start(args, format);
  std::wstring message = StringPrintfV(format, args);
  va_end(args);
  AppendLine(LineHeader(level, source, line) + UTF16ToUTF8(message) + "\r\n");
}

void Log_Impl::WriteLogA(int level, const char* source, int line, const char* format, ...) {
  LastErrorKeeper keep_error;
  va_list args;
  va_start(args, format);
  std::string message = StringPrintfV(format, args);
  va_end(args);
  std::string text = LineHeader(level, source, line) + message + "\r\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  AppendLine(text);
}

void Log_Impl::AppendLine(const std::string& line) {
  const std::wstring path = GetLogFilePath();
  if (path.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  win::ScopedFileHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart == 0)
    WriteAll(file.get(), kUtf8Bom, 3);
  WriteAll(file.get(), line.data(), line.size());
}

}  // namespace nbase
