// Names a thread for a debugger through the published convention: the exception
// 0x406D1388 raised with a record {0x1000, name, thread id, 0}. A debugger that knows the
// convention takes the name and continues; without a debugger (or with one that passes the
// exception on) the exception is handled right here, so the call never ends the process.
//
// mingw has no __try: the exception is caught by a vectored handler that the call installs
// only for its own duration and that handles nothing but this exception code.
// Any thread may call it.
#pragma once

#include <windows.h>

namespace nbase {

constexpr DWORD kThreadNameException = 0x406D1388;

void NameThreadForDebugger(DWORD thread_id, const char* name);

}  // namespace nbase
