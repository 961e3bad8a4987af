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
std::uintptr_t g_image_start = 0;
std::uintptr_t g_image_end = 0;

// Whether the exception was raised by code of this DLL: its own fault, whatever code the
// machine reports it with (the i386 emulator reports a null write as an illegal instruction).
// Every thread's exceptions pass here, so it takes no lock: the crashed thread holds the
// loader lock.
bool RaisedHere(const EXCEPTION_RECORD& record) {
  const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  return address >= g_image_start && address < g_image_end;
}

void NoteImage(HINSTANCE self) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(self);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const char*>(self) + dos->e_lfanew);
  g_image_start = reinterpret_cast<std::uintptr_t>(self);
  g_image_end = g_image_start + nt->OptionalHeader.SizeOfImage;
}

LONG CALLBACK Unhandled(EXCEPTION_POINTERS* exception) {
  if (!RaisedHere(*exception->ExceptionRecord)) return EXCEPTION_CONTINUE_SEARCH;
  if (UnhandledExceptionFilter(exception) == EXCEPTION_EXECUTE_HANDLER) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    NoteImage(self);
    AddVectoredExceptionHandler(1, Unhandled);
    *reinterpret_cast<volatile int*>(g_nowhere) = 0x2A;
  }
  return TRUE;
}
