// Waits for a kernel object while answering messages that other threads send to this
// thread's windows (SendMessage across threads), so that a thread which owns windows can
// wait for a thread that talks to them without a deadlock. Posted messages stay queued.
// Any thread.
#pragma once

#include <windows.h>

namespace nbase {

// Waits without time limit; true when the object was signalled, false when the wait failed.
bool WaitAnsweringSentMessages(HANDLE object);

}  // namespace nbase
