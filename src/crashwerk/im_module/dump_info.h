// The crash information that the host script stores with setDumpInfoData, and the crash
// files prepared from it.
//
// The crash filter may run with a broken heap or almost no stack, so everything it writes
// is prepared here, on the JavaScript thread, when the information is stored: the dump path
// up to its time part, the crash-record path and the record's bytes around its two
// time-dependent values. Only digits are filled in at crash time, into buffers allocated
// now. A stored set replaces the previous one as a whole (a crash sees the old or the new
// set, never a mixture).
#ifndef CRASHWERK_IM_MODULE_DUMP_INFO_H_
#define CRASHWERK_IM_MODULE_DUMP_INFO_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "im_module/crash_record.h"

namespace VodIdo {

class PreparedCrashFiles {
 public:
  explicit PreparedCrashFiles(const DumpInfo& info);
  PreparedCrashFiles(const PreparedCrashFiles&) = delete;
  PreparedCrashFiles& operator=(const PreparedCrashFiles&) = delete;

  // Fills the dump path for a crash at `local_time` (year, month, day, hour, minute, second)
  // into the prepared buffer and returns it (NUL-terminated). No allocation.
  const wchar_t* DumpPathAt(const int (&local_time)[6]);
  // The record's bytes for the dump path last filled in and `unix_seconds`; no allocation.
  const char* RecordBytes(unsigned long long unix_seconds, std::size_t* length);
  const wchar_t* RecordPath() const { return record_path_.c_str(); }
  const DumpInfo& Info() const { return info_; }

 private:
  DumpInfo info_;
  std::wstring record_path_;
  std::vector<wchar_t> dump_path_;  // prefix, then room for "YYYYMMDD_HHMMSS.dmp" and NUL
  std::size_t dump_prefix_length_ = 0;
  CrashRecordTemplate record_;
  std::vector<char> record_bytes_;  // capacity for the longest record
  char time_part_[32] = {};  // "YYYYMMDD_HHMMSS.dmp"; a five-digit year takes one more
};

// Replaces the stored set (JavaScript thread).
void StoreDumpInfo(const DumpInfo& info);

// Prepares the empty set when none is stored yet, so that a crash before the first
// setDumpInfoData writes its files under names with empty fields (JavaScript thread).
void EnsureDumpInfoPrepared();

// The crash filter's access to the stored set: the set stays alive while held. Returns null
// before the first setDumpInfoData.
PreparedCrashFiles* AcquirePreparedCrashFiles();
void ReleasePreparedCrashFiles();

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_DUMP_INFO_H_
