#include "im_module/dump_info.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "cvlogger/cvlogger.h"

namespace VodIdo {
namespace {

// Longest decimal text of the logTime value (unsigned 64-bit).
constexpr std::size_t kLogTimeDigits = 20;

// The published set. The crash filter counts itself as a reader before it loads the
// pointer; the JavaScript thread frees a replaced set only when no reader is counted, so a
// crash never reads a freed set (a set replaced during a crash stays allocated).
std::atomic<PreparedCrashFiles*> g_published{nullptr};
std::atomic<int> g_readers{0};

std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<PreparedCrashFiles>& CurrentOwner() {
  static std::unique_ptr<PreparedCrashFiles> owner;
  return owner;
}

DumpInfo CutAtNul(const DumpInfo& info) {
  return DumpInfo{UpToNul(info.accid),  UpToNul(info.companyId),  UpToNul(info.userId),
                  UpToNul(info.mobile), UpToNul(info.appVersion), UpToNul(info.dumpDir)};
}

// Writes `value` in decimal with at least `width` digits; returns the end.
template <class Char>
Char* PutDecimal(Char* out, unsigned long long value, int width) {
  Char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<Char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) digits[n++] = static_cast<Char>('0');
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

PreparedCrashFiles::PreparedCrashFiles(const DumpInfo& info) : info_(CutAtNul(info)) {
  std::wstring dir = Utf8ToWide(info_.dumpDir);
  std::wstring prefix = dir + L"PC_" + Utf8ToWide(info_.appVersion) + L"_" +
                        Utf8ToWide(info_.accid) + L"_" + Utf8ToWide(info_.companyId) + L"_";
  record_path_ = dir + L"cv_dump.ini";
  dump_prefix_length_ = prefix.size();
  // A year beyond four digits would take more room: keep some slack for any SYSTEMTIME.
  dump_path_.assign(prefix.size() + kDumpTimePartLength + 8, L'\0');
  std::memcpy(dump_path_.data(), prefix.data(), prefix.size() * sizeof(wchar_t));
  record_ = PrepareCrashRecord(info_, WideToUtf8(prefix));
  record_bytes_.assign(record_.head.size() + kDumpTimePartLength + 8 + record_.middle.size() +
                           kLogTimeDigits + 3 + record_.tail.size(),
                       '\0');
}

const wchar_t* PreparedCrashFiles::DumpPathAt(const int (&t)[6]) {
  // "%04d%02d%02d_%02d%02d%02d.dmp" without the C runtime's formatting.
  char* p = time_part_;
  auto field = [](int v) { return static_cast<unsigned long long>(v < 0 ? 0 : v); };
  p = PutDecimal(p, field(t[0]) % 100000, 4);
  p = PutDecimal(p, field(t[1]) % 100, 2);
  p = PutDecimal(p, field(t[2]) % 100, 2);
  *p++ = '_';
  p = PutDecimal(p, field(t[3]) % 100, 2);
  p = PutDecimal(p, field(t[4]) % 100, 2);
  p = PutDecimal(p, field(t[5]) % 100, 2);
  std::memcpy(p, ".dmp", 5);
  wchar_t* out = dump_path_.data() + dump_prefix_length_;
  for (const char* c = time_part_; *c != '\0'; ++c) *out++ = static_cast<wchar_t>(*c);
  *out = L'\0';
  return dump_path_.data();
}

const char* PreparedCrashFiles::RecordBytes(unsigned long long unix_seconds,
                                            std::size_t* length) {
  char* p = record_bytes_.data();
  auto put = [&p](const char* bytes, std::size_t n) {
    std::memcpy(p, bytes, n);
    p += n;
  };
  put(record_.head.data(), record_.head.size());
  put(time_part_, std::strlen(time_part_));
  put(record_.middle.data(), record_.middle.size());
  p = PutDecimal(p, unix_seconds, 1);
  if (unix_seconds != 0) put("000", 3);  // milliseconds of whole seconds
  put(record_.tail.data(), record_.tail.size());
  *length = static_cast<std::size_t>(p - record_bytes_.data());
  return record_bytes_.data();
}

void StoreDumpInfo(const DumpInfo& info) {
  auto fresh = std::make_unique<PreparedCrashFiles>(info);
  std::lock_guard<std::mutex> hold(StoreLock());
  g_published.store(fresh.get());
  std::unique_ptr<PreparedCrashFiles> old = std::move(CurrentOwner());
  CurrentOwner() = std::move(fresh);
  if (old && g_readers.load() != 0) old.release();  // a crash may be reading it: keep it
}

void EnsureDumpInfoPrepared() {
  if (g_published.load() == nullptr) StoreDumpInfo(DumpInfo{});
}

PreparedCrashFiles* AcquirePreparedCrashFiles() {
  g_readers.fetch_add(1);
  return g_published.load();
}

void ReleasePreparedCrashFiles() { g_readers.fetch_sub(1); }

}  // namespace VodIdo
