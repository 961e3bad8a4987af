#include "async_modal_runner.h"

#include <ole2.h>

#include <cassert>
#include <utility>

#include "base/at_exit.h"
#include "base/thread/thread_name.h"
#include "base/thread/thread_registry.h"
#include "base/win/sent_message_wait.h"

namespace {

// OleInitialize / OleUninitialize for the runner thread (the folder browser needs it).
class ScopedOleInitialize {
 public:
  ScopedOleInitialize() : hr_(OleInitialize(nullptr)) {}
  ~ScopedOleInitialize() {
    if (SUCCEEDED(hr_)) OleUninitialize();
  }
  ScopedOleInitialize(const ScopedOleInitialize&) = delete;
  ScopedOleInitialize& operator=(const ScopedOleInitialize&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace

class AsyncModalRunnerManager::Lock {
 public:
  explicit Lock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~Lock() { LeaveCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

AsyncModalRunner::AsyncModalRunner(Delegate* delegate)
    : delegate_(delegate), start_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

AsyncModalRunner::~AsyncModalRunner() {
  PostQuitOnce();
  window_.reset();
  start_event_.reset();
  JoinThread();
}

void AsyncModalRunner::JoinThread() {
  if (!has_handle()) return;
  if (thread_id() == GetCurrentThreadId()) return;  // never wait for oneself
  if (!nbase::WaitAnsweringSentMessages(thread_handle())) Terminate();
  Join();  // the thread has ended: closes the handle at once
}

void AsyncModalRunner::SetWindow(ModalWndBase* window) { window_.reset(window); }

void AsyncModalRunner::PostQuitOnce() {
  if (!is_running_ || quit_posted_) return;
  quit_posted_ = true;
  PostThreadMessageW(thread_id(), WM_QUIT, 0, 0);
}

bool AsyncModalRunner::Start() {
  if (!start_event_ || !Create()) return false;
  is_running_ = WaitForSingleObject(start_event_.get(), INFINITE) == WAIT_OBJECT_0;
  return is_running_;
}

void AsyncModalRunner::ThreadBody() {
#if MODAL_WND_ADDON_BUILD
  nbase::NameThreadForDebugger(GetCurrentThreadId(), "AsyncModalRunner");
#endif
  ScopedOleInitialize ole;
  // The thread's message queue exists before anyone can post WM_QUIT to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(start_event_.get());
  if (window_) window_->ShowModalBlocking();
  if (delegate_) delegate_->OnRunnerFinished(this);
}

AsyncModalRunnerManager::AsyncModalRunnerManager() { InitializeCriticalSectionAndSpinCount(&section_, 2000); }

AsyncModalRunnerManager::~AsyncModalRunnerManager() {
  CancelAllRunners();
  DeleteCriticalSection(&section_);
}

bool AsyncModalRunnerManager::DoModalAsync(ModalWndBase* window) {
  if (!window) return false;
  auto runner = std::make_shared<AsyncModalRunner>(this);
  {
    Lock lock(section_);
    runners_.push_back(runner);
  }
#if MODAL_WND_ADDON_BUILD
  assert(!runner->is_running());
#endif
  runner->SetWindow(window);
  return runner->Start();
}

void AsyncModalRunnerManager::OnRunnerFinished(AsyncModalRunner* runner) {
#if MODAL_WND_ADDON_BUILD
  nbase::ThreadRegistry::PostTaskToThread(kModalWndUiThread,
                                          ToWeakCallback([this, runner] { RemoveRunner(runner); }));
#else
  nbase::ThreadRegistry::PostTaskToThread(kModalWndUiThread, [this, runner] { RemoveRunner(runner); });
#endif
}

void AsyncModalRunnerManager::RemoveRunner(AsyncModalRunner* runner) {
  std::shared_ptr<AsyncModalRunner> removed;
  {
    Lock lock(section_);
    for (auto it = runners_.begin(); it != runners_.end(); ++it) {
      if (it->get() == runner) {
        removed = *it;
        runners_.erase(it);
        break;
      }
    }
  }
  removed.reset();  // may wait for the runner's thread, so outside the lock
}

void AsyncModalRunnerManager::CancelAllRunners() {
  std::list<std::shared_ptr<AsyncModalRunner>> taken;
  {
    Lock lock(section_);
    taken.swap(runners_);
  }
  for (auto& runner : taken) runner->PostQuitOnce();
  for (auto& runner : taken) runner->JoinThread();
  taken.clear();
}

size_t AsyncModalRunnerManager::RunnerCount() {
  Lock lock(section_);
  return runners_.size();
}

#if MODAL_WND_ADDON_BUILD
AsyncModalRunnerManager* SharedRunnerManager() {
  static AsyncModalRunnerManager manager;  // thread-safe one-time construction
  return &manager;
}
#else
AsyncModalRunnerManager* SharedRunnerManager() {
  // 0: none, 1: being made by another thread, otherwise the manager.
  static volatile LONG_PTR word = 0;
  LONG_PTR current = word;
  if (current != 0 && current != 1) return reinterpret_cast<AsyncModalRunnerManager*>(current);
  if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&word), reinterpret_cast<PVOID>(1),
                                        nullptr) == nullptr) {
    auto* manager = new AsyncModalRunnerManager();
    nbase::AtExitManager::RegisterCallback([manager] {
      delete manager;
      InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&word), nullptr);
    });
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&word), manager);
    return manager;
  }
  while (word == 1) Sleep(0);
  return reinterpret_cast<AsyncModalRunnerManager*>(word);
}
#endif
