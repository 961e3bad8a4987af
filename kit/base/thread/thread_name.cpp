#include "base/thread/thread_name.h"

namespace nbase {
namespace {

// The record the convention defines (THREADNAME_INFO with its natural alignment): four
// 32-bit words in a 32-bit process, 24 bytes with a 64-bit name pointer in a 64-bit one. It
// travels as the exception's pointer-sized arguments.
struct ThreadNameRecord {
  DWORD type;
  LPCSTR name;
  DWORD thread_id;
  DWORD flags;
};

LONG CALLBACK SkipThreadNameException(EXCEPTION_POINTERS* info) {
  if (info && info->ExceptionRecord && info->ExceptionRecord->ExceptionCode == kThreadNameException)
    return EXCEPTION_CONTINUE_EXECUTION;
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void NameThreadForDebugger(DWORD thread_id, const char* name) {
  if (!name) return;
  ThreadNameRecord record{0x1000, name, thread_id, 0};
  // First in the chain: a debugger still sees the exception first (first chance).
  PVOID handler = ::AddVectoredExceptionHandler(1, SkipThreadNameException);
  if (!handler) return;  // nothing would catch it: leave the thread unnamed
  ::RaiseException(kThreadNameException, 0, sizeof(record) / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&record));
  ::RemoveVectoredExceptionHandler(handler);
}

}  // namespace nbase
