// The kit's process-wide logger.
//
// Every statement names a level, the source file and line that the line carries, and a
// printf-style format (mingw C99 rules: %ls for wide strings, %s for narrow ones).
// A line looks like
//   [2024-05-01 13:45:07 1234/5678 setup.cpp:171 LV_APP] ------- start setup -------\r\n
// and is appended to the log file under the logger's lock; the file is opened and closed
// for every line (shared for reading and writing) so other processes and editors can read
// it at any time. A file that is empty when a line is written gets the UTF-8 byte-order
// mark first. Wide messages are written as UTF-8; narrow messages are written byte for byte
// and the whole line is also printed to standard output.
//
// Until a directory is set, nothing is written to a file. Failures to write are ignored:
// logging never changes the caller's last error code and never throws.
// Every member may be called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace nbase {

enum LogLevel { LV_KER = 0, LV_ASS = 1, LV_ERR = 2, LV_WAR = 3, LV_INT = 4, LV_APP = 5, LV_PRO = 6 };

class Log_Impl {
 public:
  // The file is "<prefix>.txt" instead of "<yyyymmdd>_<prefix>.txt".
  static constexpr unsigned kFlagNoDateInName = 0x200;
  // TrimLogFile cuts a file of at least kTrimThreshold bytes to its last kTrimKeep bytes.
  static constexpr uint64_t kTrimThreshold = 0x200000;
  static constexpr uint64_t kTrimKeep = 0x100000;

  static Log_Impl* GetInstance();

  void SetLogDir(const std::wstring& dir);
  void SetLogFilePrefix(const std::wstring& prefix);
  void AddFlags(unsigned flags);
  void SetLogLevel(int level);
  int GetLogLevel() const;
  bool IsLevelEnabled(int level) const { return GetLogLevel() >= level; }
  // Full path of the file the next line goes to; empty while no directory is set.
  std::wstring GetLogFilePath() const;

  // Creates `path` empty when it is missing. When it holds kTrimThreshold bytes or more,
  // copies its last kTrimKeep bytes into "<path>.old" and, under the logger's lock,
  // replaces the file with that copy (when the file cannot be deleted, the copy is deleted
  // instead and the file stays whole). Returns false when something could not be done.
  bool TrimLogFile(const std::wstring& path);

  void WriteLog(int level, const char* source, int line, const wchar_t* format, ...);
  void WriteLogA(int level, const char* source, int line, const char* format, ...)
      __attribute__((format(gnu_printf, 5, 6)));

  // Tag of a level as the line shows it ("LV_APP"; "NONE" for unknown values).
  static const char* LevelTag(int level);
  // The line's text without the message: "[date time pid/tid source:line TAG] ".
  static std::string LineHeader(int level, const char* source, int line);

 private:
  Log_Impl() = default;
  void AppendLine(const std::string& line);

  mutable std::mutex lock_;
  std::wstring dir_;
  std::wstring prefix_;
  unsigned flags_ = 0;
  int level_ = LV_APP;
};

}  // namespace nbase

// One log statement. `source` is the file name the line carries ("setup.cpp"), `line` the
// line number it carries (a fixed number, not __LINE__). The arguments are evaluated only
// when the logger's level admits the statement.
#define KIT_LOG(level, source, line, format, ...)                                        \
  do {                                                                                   \
    if (::nbase::Log_Impl::GetInstance()->IsLevelEnabled(level))                         \
      ::nbase::Log_Impl::GetInstance()->WriteLog(level, source, line, format, ##__VA_ARGS__); \
  } while (0)

#define KIT_LOG_A(level, source, line, format, ...)                                       \
  do {                                                                                    \
    if (::nbase::Log_Impl::GetInstance()->IsLevelEnabled(level))                          \
      ::nbase::Log_Impl::GetInstance()->WriteLogA(level, source, line, format, ##__VA_ARGS__); \
  } while (0)
