#include "base/thread/framework_thread.h"

namespace nbase {
namespace {

// Signals the start event on every way out of the start-up, so a starter never hangs.
class StartSignal {
 public:
  explicit StartSignal(HANDLE event) : event_(event) {}
  ~StartSignal() { Signal(); }
  void Signal() {
    if (event_) ::SetEvent(std::exchange(event_, nullptr));
  }

 private:
  HANDLE event_;
};

}  // namespace

FrameworkThread::FrameworkThread(const char* name)
    : name_(name ? name : ""), start_event_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

FrameworkThread::~FrameworkThread() { Stop(); }

bool FrameworkThread::StartWithLoop(MessageLoop::Type type, WinMessagePump::Dispatcher* dispatcher) {
  if (HasMessageLoop() || has_handle()) return false;
  loop_type_ = type;
  dispatcher_ = dispatcher;
  if (!Create()) return false;
  bool started = ::WaitForSingleObject(start_event_.get(), INFINITE) == WAIT_OBJECT_0;
  running_.store(started);
  return started;
}

void FrameworkThread::RunOnCurrentThreadWithLoop(MessageLoop::Type type,
                                                 WinMessagePump::Dispatcher* dispatcher) {
  loop_type_ = type;
  dispatcher_ = dispatcher;
  set_thread_id(::GetCurrentThreadId());
  running_.store(true);
  ThreadBody();
  running_.store(false);
  set_thread_id(0);
}

void FrameworkThread::Stop() {
  if (!running_.load() || stopping_.exchange(true)) return;
  if (auto proxy = message_loop_proxy()) proxy->PostQuit();
  if (thread_id() == ::GetCurrentThreadId()) {
    stopping_.store(false);  // the loop ends when this task returns
    return;
  }
  Join();
  running_.store(false);
  stopping_.store(false);
}

bool FrameworkThread::HasMessageLoop() const { return message_loop_proxy() != nullptr; }

std::shared_ptr<MessageLoopProxy> FrameworkThread::message_loop_proxy() const {
  std::lock_guard<std::mutex> guard(proxy_lock_);
  return proxy_;
}

bool FrameworkThread::PostTask(Closure task) {
  auto proxy = message_loop_proxy();
  return proxy && proxy->PostTask(std::move(task));
}

void FrameworkThread::ThreadBody() {
  StartSignal start_signal(start_event_.get());
  std::unique_ptr<MessageLoop> loop = MessageLoop::Create(loop_type_, dispatcher_);
  SetProxy(loop->proxy());
  // Forget the proxy on every way out, also when OnThreadInit throws.
  struct ProxyReset {
    FrameworkThread* self;
    ~ProxyReset() { self->SetProxy(nullptr); }
  } proxy_reset{this};
  OnThreadInit();
  start_signal.Signal();
  loop->Run();
  OnThreadCleanup();
}

void FrameworkThread::SetProxy(std::shared_ptr<MessageLoopProxy> proxy) {
  std::lock_guard<std::mutex> guard(proxy_lock_);
  proxy_ = std::move(proxy);
}

}  // namespace nbase
