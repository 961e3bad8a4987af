// The crash filter: on an exception that nothing handles, writes a minidump of the process
// and the crash record "cv_dump.ini" into the stored dump folder, then lets the process end.
//
// It runs on the crashing thread, which may have a broken heap or almost no stack left. It
// therefore only takes the time, starts a helper thread and waits for it; the helper writes
// the files from strings prepared by setDumpInfoData (dump_info.h), names the crashing thread
// in the dump, and logs the outcome once both files are written. A second crash while the
// files are written (on another thread, or on the helper) does not start a second writer.
#ifndef CRASHWERK_IM_MODULE_CRASH_FILTER_H_
#define CRASHWERK_IM_MODULE_CRASH_FILTER_H_

#include <windows.h>

namespace VodIdo {

// The unhandled-exception filter; returns EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);

// Installs CrashFilter for the process, replacing (not chaining) the previous filter.
void InstallCrashFilter();

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_CRASH_FILTER_H_
