#include "async_modal_runner.h"

#include <utility>

#include "base/at_exit.h"
#include "base/thread/thread_registry.h"

AsyncModalRunner::AsyncModalRunner(Delegate* delegate)
    : delegate_(delegate), start_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

AsyncModalRunner::~AsyncModalRunner() {
  CancelOnce();
  window_.reset();
  start_event_.reset();
  if (has_handle()) Join();
}

void AsyncModalRunner::SetWindow(ModalWndBase* window) { window_.reset(window); }

bool AsyncModalRunner::StartAndWait() {
  if (!start_event_ || !Create()) return false;
  is_running_ = WaitForSingleObject(start_event_.get(), INFINITE) == WAIT_OBJECT_0;
  return is_running_;
}

void AsyncModalRunner::CancelOnce() {
  if (!is_running_ || quit_posted_) return;
  quit_posted_ = true;
  PostThreadMessageW(thread_id(), WM_QUIT, 0, 0);
}

void AsyncModalRunner::ThreadBody() {
  SetEvent(start_event_.get());
  if (window_) window_->ShowModalBlocking();
  if (delegate_) delegate_->OnRunnerFinished(this);
}

class AsyncModalRunnerManager::Lock {
 public:
  explicit Lock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  ~Lock() { LeaveCriticalSection(section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};

AsyncModalRunnerManager::AsyncModalRunnerManager() { InitializeCriticalSectionAndSpinCount(&section_, 2000); }

AsyncModalRunnerManager::~AsyncModalRunnerManager() {
  CancelAllRunners();
  DeleteCriticalSection(&section_);
}

bool AsyncModalRunnerManager::DoModalAsync(ModalWndBase* window) {
  if (!window) return false;
  auto runner = std::make_shared<AsyncModalRunner>(this);
  {
    Lock hold(&section_);
    runners_.push_back(runner);
  }
  runner->SetWindow(window);
  return runner->StartAndWait();
}

void AsyncModalRunnerManager::OnRunnerFinished(AsyncModalRunner* runner) {
  nbase::ThreadRegistry::PostTaskToThread(MODAL_WND_UI_THREAD_ID, [this, runner] { RemoveRunner(runner); });
}

void AsyncModalRunnerManager::RemoveRunner(AsyncModalRunner* runner) {
  std::shared_ptr<AsyncModalRunner> last;
  {
    Lock hold(&section_);
    for (auto it = runners_.begin(); it != runners_.end(); ++it) {
      if (it->get() != runner) continue;
      last = *it;
      runners_.erase(it);
      break;
    }
  }
  // Dropped outside the lock: the runner's destruction waits for its thread.
  last.reset();
}

void AsyncModalRunnerManager::CancelAllRunners() {
  std::list<std::shared_ptr<AsyncModalRunner>> taken;
  {
    Lock hold(&section_);
    taken.swap(runners_);
  }
  for (auto& runner : taken) runner->CancelOnce();
  for (auto& runner : taken) {
    if (runner->has_handle()) runner->Join();
  }
  taken.clear();
}

size_t AsyncModalRunnerManager::RunnerCount() {
  Lock hold(&section_);
  return runners_.size();
}

namespace {
// 0: none, 1: being created, otherwise the manager.
volatile LONG_PTR g_shared_manager = 0;
}  // namespace

AsyncModalRunnerManager* SharedRunnerManager() {
  LONG_PTR current = g_shared_manager;
  if (current != 0 && current != 1) return reinterpret_cast<AsyncModalRunnerManager*>(current);
  if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&g_shared_manager),
                                        reinterpret_cast<PVOID>(1), nullptr) == nullptr) {
    auto* manager = new AsyncModalRunnerManager();
    nbase::AtExitManager::RegisterCallback([manager] {
      delete manager;
      InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_shared_manager), nullptr);
    });
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_shared_manager), manager);
    return manager;
  }
  while (g_shared_manager == 1) Sleep(0);
  return reinterpret_cast<AsyncModalRunnerManager*>(g_shared_manager);
}
