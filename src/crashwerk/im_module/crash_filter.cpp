#include "im_module/crash_filter.h"

#include <dbghelp.h>

#include <atomic>

#include "cvlogger/cvlogger.h"
#include "im_module/dump_info.h"
#include "util/scoped_win.h"

namespace VodIdo {
namespace {

constexpr MINIDUMP_TYPE kDumpType =
    static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
constexpr DWORD kHelperStackBytes = 256 * 1024;
// A writer that hangs (for example on a lock the crashed thread holds) must not keep the
// crashed process alive for ever.
constexpr DWORD kWriteTimeoutMs = 120 * 1000;
constexpr ULONGLONG kUnixEpochIn100ns = 116444736000000000ULL;

constexpr wchar_t kWriteDumpFunction[] = L"VodIdo::CImDump::WriteDump";
constexpr wchar_t kWriteDumpIniFunction[] = L"VodIdo::CImDump::WriteDumpIni";

// One crash's work and outcome. Static storage: nothing is allocated at crash time.
struct CrashJob {
  EXCEPTION_POINTERS* exception = nullptr;
  DWORD crashing_thread = 0;
  int local_time[6] = {};
  PreparedCrashFiles* files = nullptr;
  const wchar_t* dump_path = nullptr;
  bool dump_created = false;
  bool dump_written = false;
  bool record_failed = false;
};
CrashJob g_job;

std::atomic<DWORD> g_filter_thread{0};
std::atomic<DWORD> g_helper_thread{0};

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

void WriteRecord(CrashJob& job) {
  if (job.dump_path == nullptr || job.dump_path[0] == L'\0') return;
  UniqueFile record(CreateAlways(job.files->RecordPath()));
  if (!record) {
    job.record_failed = true;
    return;
  }
  std::size_t length = 0;
  const char* bytes = job.files->RecordBytes(UnixSeconds(), &length);
  DWORD written = 0;
  WriteFile(record.get(), bytes, static_cast<DWORD>(length), &written, nullptr);
}

void WriteFiles(CrashJob& job) {
  job.dump_path = job.files->DumpPathAt(job.local_time);
  UniqueFile dump(CreateAlways(job.dump_path));
  job.dump_created = dump.valid();
  if (!job.dump_created) return;
  MINIDUMP_EXCEPTION_INFORMATION crash_exception = {};
  crash_exception.ThreadId = job.crashing_thread;
  crash_exception.ExceptionPointers = job.exception;
  crash_exception.ClientPointers = FALSE;
  MINIDUMP_CALLBACK_INFORMATION callback = {};
  callback.CallbackRoutine = MiniDumpFilterCallback;
  callback.CallbackParam = nullptr;
  job.dump_written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump.get(),
                                       kDumpType, &crash_exception, nullptr, &callback) != FALSE;
  dump.reset();
  WriteRecord(job);
}

// Runs once both files are written (or given up): logging may allocate and may fail.
void LogOutcome(const CrashJob& job) {
  LogFormatW(kLogInfo, CV_WFILE, kWriteDumpFunction, 672, L"Create dump file %ls!!!",
             job.dump_path);
  if (!job.dump_created) {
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

DWORD WINAPI HelperMain(void* arg) {
  g_helper_thread.store(GetCurrentThreadId());
  CrashJob& job = *static_cast<CrashJob*>(arg);
  WriteFiles(job);
  LogOutcome(job);
  return 0;
}

}  // namespace

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
  const DWORD self = GetCurrentThreadId();
  DWORD owner = 0;
  if (!g_filter_thread.compare_exchange_strong(owner, self)) {
    if (owner == self) return EXCEPTION_EXECUTE_HANDLER;  // a crash inside this filter
    if (self == g_helper_thread.load()) ExitThread(1);    // the writer crashed: give up on it
    Sleep(INFINITE);  // another crash is being written; the process ends when it is done
  }
  TakeLocalTime(g_job.local_time);
  g_job.exception = exception;
  g_job.crashing_thread = self;
  g_job.files = AcquirePreparedCrashFiles();
  if (g_job.files != nullptr) {
    HANDLE helper = CreateThread(nullptr, kHelperStackBytes, HelperMain, &g_job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (helper != nullptr) {
      WaitForSingleObject(helper, kWriteTimeoutMs);
      CloseHandle(helper);
    } else {
      HelperMain(&g_job);  // no thread to be had: write from the crashed thread itself
    }
  }
  ReleasePreparedCrashFiles();
  return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashFilter() {
  EnsureDumpInfoPrepared();
  SetUnhandledExceptionFilter(CrashFilter);
}

}  // namespace VodIdo
