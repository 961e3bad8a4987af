// Test-only DLL whose entry point crashes while the process attaches it, so the crash
// filter runs on a thread that holds the loader lock, which a new thread needs to start.
//
// Wine's loader (like Windows's during a process attach) swallows an exception raised in
// an entry point. The DLL therefore hands its fault to the process's unhandled-exception
// filter from a vectored handler, as the system hands over an exception that nothing
// handles, and ends the process with the exception's code when the filter says so.
#include <windows.h>

#include <cstdint>

namespace {

// Read at run time, so the compiler cannot drop or rewrite the faulting store.
volatile std::uintptr_t g_nowhere = 0;

LONG CALLBACK Unhandled(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  if (UnhandledExceptionFilter(exception) == EXCEPTION_EXECUTE_HANDLER) {
    TerminateProcess(GetCurrentProcess(), code);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    AddVectoredExceptionHandler(1, Unhandled);
    *reinterpret_cast<volatile int*>(g_nowhere) = 0x2A;
  }
  return TRUE;
}
