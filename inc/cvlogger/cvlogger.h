// The addon logger: a process-wide logger of one addon file, written through glog.
//
// It chooses the log folder (the one InitLog names, or a "Logger" folder beside the host
// executable), maps the logger's four levels onto glog severities, drops entries below the
// minimum level and writes each entry as "[file - function - line] message" in UTF-8.
// Each addon that links the logger holds its own state and its own glog instance.
//
// Threads: SetLogFolder and changes of min_level run on the JavaScript thread; entries may come
// from any thread (glog serialises its own writing). Failures are silent: a folder that
// cannot be created falls back to the default folder, an entry that cannot be formatted
// is dropped, and a fatal entry ends the process through glog.
#ifndef CVLOGGER_CVLOGGER_H_
#define CVLOGGER_CVLOGGER_H_

#include <atomic>
#include <cstdint>
#include <string>

namespace VodIdo {

// Entry levels. Any other value is written as information.
enum AddonLogLevel : std::uint8_t {
  kLogInfo = 0,
  kLogWarning = 1,
  kLogError = 2,
  kLogFatal = 3,
};

struct AddonLogger {
  // True once a folder has been chosen; while false, the first entry chooses the default.
  std::atomic<bool> initialised{false};
  // Entries whose level is lower are dropped; 0 at start, 1 after InitLog.
  std::atomic<std::uint8_t> min_level{kLogInfo};
};

// The logger of this addon file; the first call starts glog ("cv_logger", entries also to
// standard error in colour) and arranges its shutdown at process exit.
AddonLogger& GetLogger();

// Chooses the log folder from UTF-8 text (null: the default folder) and points glog's
// information log, which receives every severity, at it.
void SetLogFolder(const char* folder_utf8);

// Writes one entry of UTF-8 text without looking at the minimum level.
void WriteLogLine(std::uint8_t level, const std::string& text_utf8);

// One entry "[file - function - line] message", dropped below the minimum level.
// LogFormatA takes a narrow (UTF-8) printf format, LogFormatW a wide one (use %ls for
// wide strings).
void LogFormatA(std::uint8_t level, const wchar_t* file, const wchar_t* function,
                std::uint32_t line, const char* format, ...);
void LogFormatW(std::uint8_t level, const wchar_t* file, const wchar_t* function,
                std::uint32_t line, const wchar_t* format, ...);

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

}  // namespace VodIdo

#define CV_WIDEN2(text) L##text
#define CV_WIDEN(text) CV_WIDEN2(text)
// The calling source file as a wide string.
#define CV_WFILE CV_WIDEN(__FILE__)

#endif  // CVLOGGER_CVLOGGER_H_
