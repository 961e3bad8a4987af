// Naming a thread for a debugger raises the debugger's exception; with no debugger attached
// the call must return normally on any thread (on Windows the exception, unhandled, ends the
// process), and it must leave no handler behind that would swallow the same exception raised
// later by anyone else.
//
// Under Wine 8 a well-formed thread-name exception is taken by Wine itself (it names the
// thread and continues), so only Windows shows the crash a missing handler causes; the
// handler left behind shows everywhere.
// A plain program, without std::thread: mingw's winpthreads, which std::thread and the
// GoogleTest runner pull in, installs a handler of its own for this exception that would
// hide a fault of ours. The first check below proves that nothing else catches it here.
// Exit code 0 when every check holds.
#include <windows.h>

#include <cstdio>

#include "base/thread/thread_name.h"

namespace {

volatile LONG g_seen = 0;

LONG CALLBACK CountThreadNameExceptions(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != nbase::kThreadNameException) return EXCEPTION_CONTINUE_SEARCH;
  InterlockedIncrement(&g_seen);
  return EXCEPTION_CONTINUE_EXECUTION;
}

void RaisePlainThreadNameException() {
  ULONG_PTR args[3] = {};
  RaiseException(nbase::kThreadNameException, 0, 3, args);
}

DWORD WINAPI NameItself(void*) {
  nbase::NameThreadForDebugger(GetCurrentThreadId(), "AsyncModalRunner");
  return 0;
}

int Fail(const char* what) {
  std::fprintf(stderr, "thread name check failed: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  if (IsDebuggerPresent()) return Fail("runs under a debugger");
  PVOID counter = AddVectoredExceptionHandler(0, CountThreadNameExceptions);
  RaisePlainThreadNameException();
  if (g_seen != 1) return Fail("another handler takes the exception: this check would prove nothing");
  RemoveVectoredExceptionHandler(counter);

  // Fault: the exception raised with nothing to catch it (the process ends here).
  nbase::NameThreadForDebugger(GetCurrentThreadId(), "AsyncModalRunner");
  HANDLE other = CreateThread(nullptr, 0, NameItself, nullptr, 0, nullptr);
  if (!other) return Fail("cannot start a thread");
  WaitForSingleObject(other, INFINITE);
  CloseHandle(other);

  // A handler installed last sits behind the call's own one.
  counter = AddVectoredExceptionHandler(0, CountThreadNameExceptions);
  g_seen = 0;
  nbase::NameThreadForDebugger(GetCurrentThreadId(), "x");
  if (g_seen != 0) return Fail("the call's own handler did not take the exception");
  // Fault: the call's handler left installed (it would swallow this one too).
  RaisePlainThreadNameException();
  if (g_seen != 1) return Fail("a later thread-name exception did not reach other handlers");
  RemoveVectoredExceptionHandler(counter);
  std::puts("thread name check passed");
  return 0;
}
