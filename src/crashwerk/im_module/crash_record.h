// The crash record "cv_dump.ini": a JSON object "crash" with nine string members, laid out
// by jsoncpp's styled writer (three-space indentation, " : ", members in byte order of their
// names), CR LF line breaks and a final empty line. Pure text building; no I/O.
#ifndef CRASHWERK_IM_MODULE_CRASH_RECORD_H_
#define CRASHWERK_IM_MODULE_CRASH_RECORD_H_

#include <cstddef>
#include <string>

namespace VodIdo {

// The six values of setDumpInfoData, as UTF-8 bytes.
struct DumpInfo {
  std::string accid;
  std::string companyId;
  std::string userId;
  std::string mobile;
  std::string appVersion;
  std::string dumpDir;
};

// "YYYYMMDD_HHMMSS.dmp": the end of every dump file name.
constexpr std::size_t kDumpTimePartLength = 19;

// The whole record for a dump path (UTF-8) and a logTime text, with CR LF line breaks.
std::string FormatCrashRecord(const DumpInfo& info, const std::string& dump_path_utf8,
                              const std::string& log_time);

// The record split around its two time-dependent parts, for a dump path that is
// `dump_path_prefix_utf8` followed by a time part: head + time part + middle + logTime + tail.
struct CrashRecordTemplate {
  std::string head;
  std::string middle;
  std::string tail;
};
CrashRecordTemplate PrepareCrashRecord(const DumpInfo& info,
                                       const std::string& dump_path_prefix_utf8);

// A value as it enters the record: its bytes up to the first NUL.
std::string UpToNul(const std::string& value);

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_CRASH_RECORD_H_
