#include "im_module/crash_filter.h"

#include <dbghelp.h>

#include <atomic>
#include <cstddef>
#include <mutex>

#include "cvlogger/cvlogger.h"
#include "im_module/dump_info.h"
#include "util/scoped_win.h"

namespace VodIdo {
namespace {

constexpr MINIDUMP_TYPE kDumpType =
    static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
constexpr DWORD kWriterStackBytes = 256 * 1024;
// A writer without progress for this long waits for something the crashed thread holds
// (the loader lock, the heap): it will never finish. Writing a dump shows progress at
// least once per thread and module of the process and uses processor time in between; on a
// busy machine some of its steps have been seen to take more than 5 s.
constexpr DWORD kWriterSilenceMs = 30 * 1000;
// However busy the writer keeps itself, the crashed process ends after this long.
constexpr DWORD kWriteLimitMs = 120 * 1000;
constexpr DWORD kWaitSliceMs = 50;
// How long listening waits for the new writer to be ready.
constexpr DWORD kWriterStartMs = 10 * 1000;
constexpr ULONGLONG kUnixEpochIn100ns = 116444736000000000ULL;

constexpr wchar_t kWriteDumpFunction[] = L"VodIdo::CImDump::WriteDump";
constexpr wchar_t kWriteDumpIniFunction[] = L"VodIdo::CImDump::WriteDumpIni";

enum class DumpFile { kNotTried, kCreated, kNotCreated };

// One crash's work and outcome. Static storage: nothing is allocated at crash time. The
// crashed thread fills the first part before it wakes the writer.
struct CrashJob {
  EXCEPTION_POINTERS* exception = nullptr;
  DWORD crashing_thread = 0;
  PreparedCrashFiles* files = nullptr;
  const wchar_t* dump_path = nullptr;
  const char* record_bytes = nullptr;
  std::size_t record_length = 0;

  std::atomic<DumpFile> dump_file{DumpFile::kNotTried};
  bool dump_written = false;
  bool record_failed = false;
  std::atomic<bool> record_written{false};
};
CrashJob g_job;

// Counts the writer's steps (every minidump callback among them), so that the crashed
// thread can tell a slow writer from a stuck one.
std::atomic<unsigned> g_writer_progress{0};

// The writer thread: `parked` once it waits on `wake` for a crash, and `done` once it
// has written. Started by InstallCrashFilter and kept for the life of the process.
struct Writer {
  UniqueHandle thread;
  UniqueHandle parked;
  UniqueHandle wake;
  UniqueHandle done;
  std::atomic<DWORD> thread_id{0};
};
Writer g_writer;
std::atomic<bool> g_writer_running{false};

std::atomic<DWORD> g_filter_thread{0};

void TakeLocalTime(int (&t)[6]) {
  SYSTEMTIME utc = {};
  SYSTEMTIME local = {};
  GetSystemTime(&utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    for (int& field : t) field = 0;
    return;
  }
  t[0] = local.wYear;
  t[1] = local.wMonth;
  t[2] = local.wDay;
  t[3] = local.wHour;
  t[4] = local.wMinute;
  t[5] = local.wSecond;
}

unsigned long long UnixSeconds() {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return ticks < kUnixEpochIn100ns ? 0 : (ticks - kUnixEpochIn100ns) / 10000000ULL;
}

// Keeps only the modules that the saved memory refers to.
BOOL CALLBACK MiniDumpFilterCallback(PVOID, const PMINIDUMP_CALLBACK_INPUT input,
                                     PMINIDUMP_CALLBACK_OUTPUT output) {
  g_writer_progress.fetch_add(1);
  if (input == nullptr || output == nullptr) return FALSE;
  switch (input->CallbackType) {
    case ModuleCallback:
      if ((output->ModuleWriteFlags & ModuleReferencedByMemory) == 0) {
        output->ModuleWriteFlags &= ~static_cast<ULONG>(ModuleWriteModule);
      }
      return TRUE;
    case ThreadCallback:
    case ThreadExCallback:
    case IncludeThreadCallback:
    case IncludeModuleCallback:
      return TRUE;
    default:
      return FALSE;
  }
}

HANDLE CreateAlways(const wchar_t* path) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes the prepared record bytes; runs on the writer, or on the crashed thread when the
// writer is given up. Both write the same bytes, so a late second write changes nothing.
void WriteRecord(CrashJob& job) {
  if (job.dump_path == nullptr || job.dump_path[0] == L'\0') return;
  UniqueFile record(CreateAlways(job.files->RecordPath()));
  if (!record) {
    job.record_failed = true;
    return;
  }
  DWORD written = 0;
  WriteFile(record.get(), job.record_bytes, static_cast<DWORD>(job.record_length), &written,
            nullptr);
  job.record_written.store(true);
}

void WriteDump(CrashJob& job) {
  UniqueFile dump(CreateAlways(job.dump_path));
  job.dump_file.store(dump ? DumpFile::kCreated : DumpFile::kNotCreated);
  if (!dump) return;
  g_writer_progress.fetch_add(1);
  MINIDUMP_EXCEPTION_INFORMATION crash_exception = {};
  crash_exception.ThreadId = job.crashing_thread;
  crash_exception.ExceptionPointers = job.exception;
  crash_exception.ClientPointers = FALSE;
  MINIDUMP_CALLBACK_INFORMATION callback = {};
  callback.CallbackRoutine = MiniDumpFilterCallback;
  callback.CallbackParam = nullptr;
  job.dump_written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump.get(),
                                       kDumpType, &crash_exception, nullptr, &callback) != FALSE;
}

// The dump, then the record: a dump file that cannot be created leaves no record either.
void WriteFiles(CrashJob& job) {
  WriteDump(job);
  if (job.dump_file.load() != DumpFile::kCreated) return;
  g_writer_progress.fetch_add(1);
  WriteRecord(job);
}

// Runs once both files are written (or given up): logging may allocate and may fail.
void LogOutcome(const CrashJob& job) {
  LogFormatW(kLogInfo, CV_WFILE, kWriteDumpFunction, 672, L"Create dump file %ls!!!",
             job.dump_path);
  if (job.dump_file.load() != DumpFile::kCreated) {
    LogFormatA(kLogError, CV_WFILE, kWriteDumpFunction, 676, "Create dump file failed!");
    return;
  }
  if (job.dump_written) {
    LogFormatW(kLogInfo, CV_WFILE, kWriteDumpFunction, 693, L"MiniDumpWriteDump success!");
  } else {
    LogFormatA(kLogError, CV_WFILE, kWriteDumpFunction, 697, "MiniDumpWriteDump failed!");
  }
  if (job.record_failed) {
    LogFormatA(kLogError, CV_WFILE, kWriteDumpIniFunction, 746, "Create cv_dump.ini failed!");
  }
}

DWORD WINAPI WriterMain(void*) {
  SetEvent(g_writer.parked.get());
  WaitForSingleObject(g_writer.wake.get(), INFINITE);
  WriteFiles(g_job);
  g_writer_progress.fetch_add(1);
  LogOutcome(g_job);
  SetEvent(g_writer.done.get());
  return 0;
}

// Returns once the writer waits for a crash: a thread that has yet to start needs the
// loader lock, which a crash inside a DLL's entry point would keep from it for ever.
void StartWriter() {
  g_writer.parked.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  g_writer.wake.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  g_writer.done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!g_writer.parked || !g_writer.wake || !g_writer.done) return;
  DWORD thread_id = 0;
  g_writer.thread.reset(CreateThread(nullptr, kWriterStackBytes, WriterMain, nullptr,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, &thread_id));
  if (!g_writer.thread) return;
  g_writer.thread_id.store(thread_id);
  const HANDLE started[] = {g_writer.parked.get(), g_writer.thread.get()};
  WaitForMultipleObjects(2, started, FALSE, kWriterStartMs);
  g_writer_running.store(true);
}

// The processor time the writer has used so far (100 ns units); 0 when it cannot be read.
ULONGLONG WriterProcessorTime() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(g_writer.thread.get(), &created, &ended, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) { return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return ticks(kernel) + ticks(user);
}

// Waits until the writer has finished, has ended, or has made no progress for a while.
// Progress is a step reported by the writer or processor time it used: a long step of a
// sound dump keeps the writer running, a writer waiting for a lock uses none.
void AwaitWriter() {
  const HANDLE ends[] = {g_writer.done.get(), g_writer.thread.get()};
  const DWORD start = GetTickCount();
  DWORD last_change = start;
  unsigned seen = g_writer_progress.load();
  ULONGLONG seen_time = WriterProcessorTime();
  for (;;) {
    DWORD woken = WaitForMultipleObjects(2, ends, FALSE, kWaitSliceMs);
    if (woken != WAIT_TIMEOUT) return;
    const DWORD now = GetTickCount();
    const unsigned progress = g_writer_progress.load();
    const ULONGLONG time = WriterProcessorTime();
    if (progress != seen || time != seen_time) {
      seen = progress;
      seen_time = time;
      last_change = now;
    }
    if (now - last_change >= kWriterSilenceMs || now - start >= kWriteLimitMs) return;
  }
}

// The crashed thread's own share: the time, the names and the record's bytes, all filled
// into buffers prepared beforehand.
void PrepareJob(EXCEPTION_POINTERS* exception, PreparedCrashFiles* files) {
  int local_time[6];
  TakeLocalTime(local_time);
  g_job.exception = exception;
  g_job.crashing_thread = GetCurrentThreadId();
  g_job.files = files;
  g_job.dump_path = files->DumpPathAt(local_time);
  g_job.record_bytes = files->RecordBytes(UnixSeconds(), &g_job.record_length);
}

}  // namespace

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
  const DWORD self = GetCurrentThreadId();
  DWORD owner = 0;
  if (!g_filter_thread.compare_exchange_strong(owner, self)) {
    if (owner == self) return EXCEPTION_EXECUTE_HANDLER;  // a crash inside this filter
    if (self == g_writer.thread_id.load()) ExitThread(1);  // the writer crashed: give it up
    Sleep(INFINITE);  // another crash is being written; the process ends when it is done
  }
  PreparedCrashFiles* files = AcquirePreparedCrashFiles();
  if (files != nullptr) {
    PrepareJob(exception, files);
    if (g_writer_running.load() && SetEvent(g_writer.wake.get())) {
      AwaitWriter();
      // A writer that did not finish may have stopped anywhere: the record is written
      // here unless the writer wrote it or found that no dump file can be created.
      if (!g_job.record_written.load() && g_job.dump_file.load() != DumpFile::kNotCreated) {
        WriteRecord(g_job);
      }
    } else {
      WriteFiles(g_job);  // no writer to be had: write from the crashed thread itself
      LogOutcome(g_job);
    }
  }
  ReleasePreparedCrashFiles();
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashFilter() {
  EnsureDumpInfoPrepared();
  static std::once_flag writer_started;
  std::call_once(writer_started, StartWriter);
  SetUnhandledExceptionFilter(CrashFilter);
}

}  // namespace VodIdo
