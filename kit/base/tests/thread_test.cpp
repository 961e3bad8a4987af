// Tasks reach exactly the thread registered under an identifier, in order and on time;
// tasks for identifiers nobody holds are dropped; stopping a thread waits for the task it
// runs; a UI loop delivers tasks even inside a nested (modal) message pump.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "base/callback/weak_callback.h"
#include "base/thread/framework_thread.h"
#include "base/thread/thread_registry.h"

namespace {

using nbase::ThreadRegistry;
using namespace std::chrono_literals;

// A worker that registers itself under `id` for its loop's lifetime.
class RegisteredThread : public nbase::FrameworkThread {
 public:
  explicit RegisteredThread(int id, const char* name = "test thread")
      : FrameworkThread(name), id_(id) {}
  ~RegisteredThread() override { Stop(); }
  std::atomic<int> init_calls{0};
  std::atomic<int> cleanup_calls{0};

 protected:
  void OnThreadInit() override {
    ++init_calls;
    ThreadRegistry::RegisterCurrentThread(id_);
  }
  void OnThreadCleanup() override {
    ++cleanup_calls;
    ThreadRegistry::UnregisterCurrentThread();
  }

 private:
  int id_;
};

// Runs `task` on thread `id` and waits for it.
template <typename F>
void RunOn(int id, F task) {
  std::promise<void> done;
  ASSERT_TRUE(ThreadRegistry::PostTaskToThread(id, [&] {
    task();
    done.set_value();
  }));
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

// Fault: a task for an identifier that no thread holds runs somewhere, leaks or blocks.
TEST(ThreadRegistry, TaskForUnregisteredIdentifierIsDroppedAndDestroyed) {
  auto alive = std::make_shared<int>(0);
  bool ran = false;
  EXPECT_FALSE(ThreadRegistry::PostTaskToThread(42, [&ran, keep = alive] { ran = true; }));
  EXPECT_FALSE(ThreadRegistry::PostDelayedTaskToThread(42, [&ran] { ran = true; }, 1ms));
  EXPECT_FALSE(ran);
  EXPECT_EQ(alive.use_count(), 1) << "a dropped task must not be kept anywhere";
  EXPECT_EQ(ThreadRegistry::LoopProxyForThread(42), nullptr);
}

// Fault: posting by identifier reaches the wrong thread, or keeps reaching a thread after
// it stopped.
TEST(ThreadRegistry, PostsRunOnTheRegisteredThreadOnlyWhileItRuns) {
  RegisteredThread worker(7);
  ASSERT_TRUE(worker.Start());
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_EQ(worker.init_calls, 1) << "Start returns only after OnThreadInit";
  DWORD ran_on = 0;
  int seen_id = -1;
  RunOn(7, [&] {
    ran_on = ::GetCurrentThreadId();
    seen_id = ThreadRegistry::CurrentThreadId();
  });
  EXPECT_EQ(ran_on, worker.thread_id());
  EXPECT_EQ(seen_id, 7);
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.cleanup_calls, 1);
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(7));
  EXPECT_FALSE(ThreadRegistry::PostTaskToThread(7, [] { ADD_FAILURE() << "ran after stop"; }));
}

// Fault: registration counts or ownership are not kept, so a second user frees or steals
// an identifier.
TEST(ThreadRegistry, RegistrationIsCountedAndOwnedByOneThread) {
  ASSERT_TRUE(ThreadRegistry::RegisterCurrentThread(11));
  ASSERT_TRUE(ThreadRegistry::RegisterCurrentThread(11));
  EXPECT_FALSE(ThreadRegistry::RegisterCurrentThread(12)) << "one identifier per thread";
  std::thread other([] { EXPECT_FALSE(ThreadRegistry::RegisterCurrentThread(11)); });
  other.join();
  EXPECT_TRUE(ThreadRegistry::UnregisterCurrentThread());
  EXPECT_TRUE(ThreadRegistry::IsThreadRegistered(11)) << "still one registration left";
  EXPECT_TRUE(ThreadRegistry::UnregisterCurrentThread());
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(11));
  EXPECT_EQ(ThreadRegistry::CurrentThreadId(), -1);
  EXPECT_FALSE(ThreadRegistry::UnregisterCurrentThread());
}

// Fault: a thread that ends while registered leaves a dangling registry entry.
TEST(ThreadRegistry, ThreadEndingWhileRegisteredFreesItsIdentifier) {
  std::thread([] { ThreadRegistry::RegisterCurrentThread(13); }).join();
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(13));
  EXPECT_FALSE(ThreadRegistry::PostTaskToThread(13, [] {}));
}

// Fault: tasks run out of order, delayed ones early, or immediate ones behind delayed ones.
TEST(MessageLoop, RunsTasksInPostingOrderAndDelayedOnesWhenDue) {
  RegisteredThread worker(8);
  ASSERT_TRUE(worker.Start());
  std::mutex lock;
  std::vector<int> order;
  auto record = [&](int n) {
    return [&, n] {
      std::lock_guard<std::mutex> guard(lock);
      order.push_back(n);
    };
  };
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration delayed_at{};
  ASSERT_TRUE(ThreadRegistry::PostDelayedTaskToThread(8, [&] {
    delayed_at = std::chrono::steady_clock::now() - start;
    record(99)();
  }, 150ms));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ThreadRegistry::PostTaskToThread(8, record(i)));
  RunOn(8, [] {});
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  }
  std::this_thread::sleep_for(300ms);
  worker.Stop();
  EXPECT_EQ(order.back(), 99);
  EXPECT_GE(delayed_at, 150ms);
}

// Fault: Stop returns (and the owner frees what the task uses) while a task still runs, or
// drops the tasks queued before the stop.
TEST(FrameworkThread, StopWaitsForTheRunningTaskAndThoseQueuedBeforeIt) {
  RegisteredThread worker(9);
  ASSERT_TRUE(worker.Start());
  std::promise<void> task_started;
  std::atomic<bool> first_done{false}, second_done{false};
  ASSERT_TRUE(ThreadRegistry::PostTaskToThread(9, [&] {
    task_started.set_value();
    std::this_thread::sleep_for(300ms);
    first_done = true;
  }));
  ASSERT_TRUE(ThreadRegistry::PostTaskToThread(9, [&] { second_done = true; }));
  task_started.get_future().wait();
  worker.Stop();
  EXPECT_TRUE(first_done);
  EXPECT_TRUE(second_done);
  EXPECT_EQ(worker.thread_handle(), nullptr);
  EXPECT_EQ(worker.thread_id(), 0u);
}

// Fault: a stopped thread cannot be started again (the capture addon restarts its thread).
TEST(FrameworkThread, CanStartAgainAfterStopAndRefusesDoubleStart) {
  RegisteredThread worker(10);
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start()) << "a running thread must not start twice";
  worker.Stop();
  ASSERT_TRUE(worker.StartWithLoop(nbase::MessageLoop::Type::kUI));
  EXPECT_EQ(worker.init_calls, 2);
  RunOn(10, [] { EXPECT_NE(nbase::UIMessageLoop::current(), nullptr); });
  worker.Stop();
  EXPECT_EQ(worker.cleanup_calls, 2);
}

// Fault: tasks for a UI thread go through thread messages, which a modal pump (message box,
// dialog) drops, so the UI thread never sees them while the modal loop runs.
TEST(UIMessageLoop, TasksRunInsideANestedModalPump) {
  RegisteredThread ui(20, "ui");
  ASSERT_TRUE(ui.StartWithLoop(nbase::MessageLoop::Type::kUI));
  std::promise<bool> inner_ran;
  ASSERT_TRUE(ThreadRegistry::PostTaskToThread(20, [&] {
    // A modal loop of its own, as MessageBox runs: it dispatches but knows no tasks.
    bool ran = false;
    std::thread poster([&] {
      ThreadRegistry::PostTaskToThread(20, [&ran] { ran = true; });
      ThreadRegistry::PostDelayedTaskToThread(20, [] { ::PostQuitMessage(7); }, 50ms);
    });
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    poster.join();
    inner_ran.set_value(ran);
  }));
  auto result = inner_ran.get_future();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(result.get());
  ui.Stop();
}

// Fault: the loop run on the calling thread (a program's main thread) does not end on
// PostQuitMessage, or tasks posted before it starts are lost.
TEST(FrameworkThread, RunsItsBodyOnTheCallingThreadUntilQuit) {
  class MainLike : public nbase::FrameworkThread {
   public:
    MainLike() : FrameworkThread("MainThread") {}
    bool ran_task = false;
   protected:
    void OnThreadInit() override {
      ThreadRegistry::RegisterCurrentThread(1);
      ThreadRegistry::PostToCurrentLoop([this] { ran_task = true; });
      ThreadRegistry::PostTaskToThread(1, [] { ::PostQuitMessage(0); });
    }
    void OnThreadCleanup() override {
      ThreadRegistry::SetCurrentThreadQuitMark();
      ThreadRegistry::UnregisterCurrentThread();
    }
  } main_like;
  main_like.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
  EXPECT_TRUE(main_like.ran_task);
  EXPECT_FALSE(ThreadRegistry::IsThreadRegistered(1));
  EXPECT_FALSE(ThreadRegistry::PostToCurrentLoop([] {})) << "no loop left on this thread";
}

// Fault: a repeating task keeps running after its flag is cancelled, or never repeats.
TEST(ThreadRegistry, RepeatingTaskRunsUntilItsFlagIsCancelled) {
  RegisteredThread worker(21);
  ASSERT_TRUE(worker.Start());
  nbase::WeakCallbackFlag flag;
  std::atomic<int> runs{0};
  RunOn(21, [&] {
    ThreadRegistry::PostRepeatingTask(flag.ToWeakCallback([&] { ++runs; }), 20ms);
  });
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (runs < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_GE(runs, 3);
  RunOn(21, [&] { flag.Cancel(); });
  int after_cancel = runs;
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(runs, after_cancel);
  worker.Stop();
}

// Fault: an exception thrown by a task ends the thread (or crosses the loop).
TEST(MessageLoop, ExceptionOfATaskDoesNotEndTheLoop) {
  RegisteredThread worker(22);
  ASSERT_TRUE(worker.Start());
  ThreadRegistry::PostTaskToThread(22, [] { throw std::runtime_error("boom"); });
  bool later = false;
  RunOn(22, [&] { later = true; });
  EXPECT_TRUE(later);
  worker.Stop();
}

}  // namespace
