// The crash filter: on an exception that nothing handles, writes a minidump of the process
// and the crash record "cv_dump.ini" into the stored dump folder, then lets the process end.
//
// It runs on the crashing thread, which may hold the loader lock (a crash inside a DLL's
// entry point) or the heap's lock (a crash inside the heap), and may have almost no stack
// left. Nothing is therefore started or allocated at crash time: a writer thread started
// with InstallCrashFilter waits on an event; the filter fills the time into the strings
// prepared by setDumpInfoData (dump_info.h), wakes the writer and waits. The writer writes
// the dump (naming the crashing thread), then the record, and logs the outcome. A writer
// that stops making progress (it waits for a lock the crashed thread holds) is given up:
// the crashed thread then writes the record itself from the prepared bytes. A second crash
// while the files are written (on another thread, or on the writer) does not start a
// second write.
#ifndef CRASHWERK_IM_MODULE_CRASH_FILTER_H_
#define CRASHWERK_IM_MODULE_CRASH_FILTER_H_

#include <windows.h>

namespace VodIdo {

// The unhandled-exception filter; returns EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);

// Starts the writer thread (once per process) and installs CrashFilter for the process,
// replacing (not chaining) the previous filter. JavaScript thread.
void InstallCrashFilter();

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_CRASH_FILTER_H_
