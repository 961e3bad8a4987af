#include "base/thread/thread.h"

#include <process.h>

#include <exception>

#include "base/log/log.h"

namespace nbase {

Thread::~Thread() {
  if (has_handle() && thread_id() != ::GetCurrentThreadId()) Join();
}

bool Thread::Create() {
  if (has_handle()) return false;
  unsigned id = 0;
  // _beginthreadex so the C runtime sets up its per-thread data.
  auto raw = reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &Thread::ThreadMain, this, CREATE_SUSPENDED, &id));
  if (!raw) return false;
  handle_.reset(raw);
  thread_id_.store(id);
  if (priority_ != THREAD_PRIORITY_NORMAL) ::SetThreadPriority(raw, priority_);
  ::ResumeThread(raw);
  return true;
}

void Thread::Join() {
  if (!has_handle()) return;
  if (::WaitForSingleObject(handle_.get(), INFINITE) != WAIT_OBJECT_0)
    ::TerminateThread(handle_.get(), 0);
  handle_.reset();
  thread_id_.store(0);
}

void Thread::Terminate() {
  if (!has_handle()) return;
  ::TerminateThread(handle_.get(), 0);
  handle_.reset();
  thread_id_.store(0);
}

unsigned __stdcall Thread::ThreadMain(void* self) {
  try {
    static_cast<Thread*>(self)->ThreadBody();
  } catch (const std::exception& e) {
    KIT_LOG_A(LV_ERR, "thread.cpp", 0, "thread body failed: %s", e.what());
  } catch (...) {
    KIT_LOG_A(LV_ERR, "thread.cpp", 0, "thread body failed: unknown exception");
  }
  return 0;
}

}  // namespace nbase
