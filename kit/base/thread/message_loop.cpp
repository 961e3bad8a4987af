#include "base/thread/message_loop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "base/log/log.h"
#include "base/thread/thread_registry.h"
#include "base/util/string_util.h"

namespace nbase {
namespace {

thread_local MessageLoop* g_current_loop = nullptr;

constexpr UINT kMsgHaveWork = WM_USER + 1;
constexpr UINT_PTR kDelayedWorkTimer = 1;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MessageLoopProxy

bool MessageLoopProxy::PostTask(Closure task) { return PostDelayedTask(std::move(task), TimeDelta(0)); }

bool MessageLoopProxy::PostDelayedTask(Closure task, TimeDelta delay) {
  if (!task) return false;
  if (delay.count() < 0) delay = TimeDelta(0);
  std::lock_guard<std::mutex> guard(lock_);
  if (closed_) return false;
  tasks_.push(PendingTask{Clock::now() + delay, next_sequence_++, std::move(task)});
  posted_since_pop_ = true;
  posted_cv_.notify_one();
  // Posting under the lock: once Close() has run, no message reaches the window.
  if (wake_window_ && !wake_pending_) {
    wake_pending_ = true;
    if (!::PostMessageW(wake_window_, wake_message_, 0, 0)) wake_pending_ = false;
  }
  return true;
}

bool MessageLoopProxy::PostQuit() {
  return PostTask([] {
    if (MessageLoop* loop = MessageLoop::current()) loop->QuitNow();
  });
}

bool MessageLoopProxy::PopDue(Clock::time_point now, Closure* task, Clock::time_point* next_due) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!tasks_.empty() && tasks_.top().due <= now) {
    // priority_queue::top is const; the task is moved out just before the pop.
    *task = std::move(const_cast<PendingTask&>(tasks_.top()).task);
    tasks_.pop();
    return true;
  }
  posted_since_pop_ = false;
  wake_pending_ = false;
  *next_due = tasks_.empty() ? Clock::time_point::max() : tasks_.top().due;
  return false;
}

void MessageLoopProxy::WaitForWork(Clock::time_point until) {
  std::unique_lock<std::mutex> guard(lock_);
  auto posted = [this] { return posted_since_pop_; };
  if (until == Clock::time_point::max())
    posted_cv_.wait(guard, posted);
  else
    posted_cv_.wait_until(guard, until, posted);
}

void MessageLoopProxy::SetWakeWindow(HWND window, UINT message) {
  std::lock_guard<std::mutex> guard(lock_);
  wake_window_ = window;
  wake_message_ = message;
  wake_pending_ = false;
  if (window && !tasks_.empty()) {
    wake_pending_ = true;
    ::PostMessageW(window, message, 0, 0);
  }
}

void MessageLoopProxy::OnWakeReceived() {
  std::lock_guard<std::mutex> guard(lock_);
  wake_pending_ = false;
}

void MessageLoopProxy::Close() {
  std::priority_queue<PendingTask> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    wake_window_ = nullptr;
    dropped.swap(tasks_);
  }
  // `dropped` dies here, outside the lock: a task's captures may post or log.
}

// ---------------------------------------------------------------------------------------
// MessageLoop

MessageLoop::MessageLoop()
    : proxy_(std::shared_ptr<MessageLoopProxy>(new MessageLoopProxy(::GetCurrentThreadId()))) {
  g_current_loop = this;
  internal::BindCurrentThreadLoop(proxy_);
}

MessageLoop::~MessageLoop() {
  internal::BindCurrentThreadLoop(nullptr);
  proxy_->Close();
  if (g_current_loop == this) g_current_loop = nullptr;
}

std::unique_ptr<MessageLoop> MessageLoop::Create(Type type, WinMessagePump::Dispatcher* dispatcher) {
  if (type == Type::kUI) return std::make_unique<UIMessageLoop>(dispatcher);
  return std::make_unique<MessageLoop>();
}

MessageLoop* MessageLoop::current() { return g_current_loop; }

void MessageLoop::Run() {
  while (!quit_) {
    Closure task;
    MessageLoopProxy::Clock::time_point next_due;
    if (proxy_->PopDue(MessageLoopProxy::Clock::now(), &task, &next_due))
      RunTask(task);
    else
      proxy_->WaitForWork(next_due);
  }
}

void MessageLoop::QuitNow() { quit_ = true; }

void MessageLoop::RunTask(Closure& task) {
  try {
    task();
  } catch (const std::exception& e) {
    KIT_LOG_A(LV_ERR, "message_loop.cpp", 0, "task failed: %s", e.what());
  } catch (...) {
    KIT_LOG_A(LV_ERR, "message_loop.cpp", 0, "task failed: unknown exception");
  }
}

// ---------------------------------------------------------------------------------------
// UIMessageLoop

UIMessageLoop::UIMessageLoop(WinMessagePump::Dispatcher* dispatcher) : dispatcher_(dispatcher) {
  HINSTANCE module = ThisModule();
  // One class per module that carries the kit, so two copies in one process never share it.
  const std::wstring class_name = StringPrintf(L"nbase_TaskWindow_%p", static_cast<void*>(module));
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &UIMessageLoop::TaskWindowProc;
  window_class.hInstance = module;
  window_class.lpszClassName = class_name.c_str();
  ::RegisterClassExW(&window_class);  // fails harmlessly when already registered
  task_window_ = ::CreateWindowExW(0, class_name.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, module, nullptr);
  if (task_window_) {
    ::SetWindowLongPtrW(task_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    proxy_->SetWakeWindow(task_window_, kMsgHaveWork);
  } else {
    KIT_LOG(LV_ERR, "message_loop.cpp", 0, L"cannot create the task window: %lu",
            static_cast<unsigned long>(::GetLastError()));
  }
}

UIMessageLoop::~UIMessageLoop() {
  proxy_->Close();
  if (task_window_) {
    ::SetWindowLongPtrW(task_window_, GWLP_USERDATA, 0);
    ::DestroyWindow(task_window_);
  }
}

UIMessageLoop* UIMessageLoop::current() {
  MessageLoop* loop = MessageLoop::current();
  return loop && loop->type() == Type::kUI ? static_cast<UIMessageLoop*>(loop) : nullptr;
}

void UIMessageLoop::Run() {
  MSG message;
  for (;;) {
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (dispatcher_) {
      if (!dispatcher_->Dispatch(message) || got == 0) break;
      continue;
    }
    if (got == 0) break;  // WM_QUIT
    if (!PreTranslateMessage(&message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

void UIMessageLoop::QuitNow() { ::PostQuitMessage(0); }

void UIMessageLoop::AddMessageFilter(WinMessagePump::MessageFilter* filter) {
  if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end())
    filters_.push_back(filter);
}

void UIMessageLoop::RemoveMessageFilter(WinMessagePump::MessageFilter* filter) {
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

bool UIMessageLoop::PreTranslateMessage(MSG* message) {
  // A filter may remove itself (its window closing) while we walk the list.
  std::vector<WinMessagePump::MessageFilter*> filters = filters_;
  for (auto* filter : filters) {
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) continue;
    if (filter->PreTranslateMessage(message)) return true;
  }
  return false;
}

LRESULT CALLBACK UIMessageLoop::TaskWindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* loop = reinterpret_cast<UIMessageLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop && (message == kMsgHaveWork || message == WM_TIMER)) {
    if (message == WM_TIMER)
      ::KillTimer(window, kDelayedWorkTimer);
    else
      loop->proxy_->OnWakeReceived();
    loop->DoWork();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void UIMessageLoop::DoWork() {
  using Clock = MessageLoopProxy::Clock;
  // Only tasks due when the batch starts run now; tasks that they post wait for the next
  // message, so input and painting are never starved by a task that reposts itself.
  const Clock::time_point batch_start = Clock::now();
  Closure task;
  Clock::time_point next_due;
  while (proxy_->PopDue(batch_start, &task, &next_due)) {
    RunTask(task);
    task = nullptr;
  }
  if (next_due == Clock::time_point::max()) return;
  const Clock::time_point now = Clock::now();
  if (next_due <= now) {
    proxy_->SetWakeWindow(task_window_, kMsgHaveWork);  // posts the next batch
    return;
  }
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_due - now).count() + 1;
  ::SetTimer(task_window_, kDelayedWorkTimer, static_cast<UINT>(std::min<long long>(wait, 0x7FFFFFFF)),
             nullptr);
}

}  // namespace nbase
