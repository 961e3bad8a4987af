// A closure bound weakly to an object (or flag) runs only while the object lives and the
// flag has not been cancelled, also when it was posted to another thread first.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "base/callback/weak_callback.h"
#include "base/thread/framework_thread.h"
#include "base/thread/thread_registry.h"

// The tests call closures that name a deleted object on purpose: the weak binding must
// keep them from touching it, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace {

class Window : public nbase::SupportWeakCallback {
 public:
  explicit Window(int* hits) : hits_(hits) {}
  void OnProgress(int value) { *hits_ += value; }

 private:
  int* hits_;
};

// Fault: a callback of a deleted object runs and touches freed memory.
TEST(WeakCallback, DoesNothingOnceItsOwnerIsDeleted) {
  int hits = 0;
  auto window = std::make_unique<Window>(&hits);
  Window* raw = window.get();
  auto callback = window->ToWeakCallback([raw](int v) { raw->OnProgress(v); });
  callback(2);
  EXPECT_EQ(hits, 2);
  EXPECT_FALSE(callback.Expired());
  window.reset();
  callback(5);
  EXPECT_EQ(hits, 2);
  EXPECT_TRUE(callback.Expired());
}

// Fault: a weakly bound function with a result returns garbage once expired.
TEST(WeakCallback, ExpiredCallbackReturnsAnEmptyResult) {
  auto owner = std::make_unique<nbase::WeakCallbackFlag>();
  auto text = nbase::MakeWeakCallback(*owner, [] { return std::string("alive"); });
  EXPECT_EQ(text(), "alive");
  owner.reset();
  EXPECT_EQ(text(), "");
}

// Fault: cancelling a flag does not stop closures bound before, or stops later ones.
TEST(WeakCallbackFlag, CancelInvalidatesEarlierClosuresOnly) {
  nbase::WeakCallbackFlag flag;
  int runs = 0;
  auto before = flag.ToWeakCallback([&] { ++runs; });
  flag.Cancel();
  auto after = flag.ToWeakCallback([&] { ++runs; });
  before();
  after();
  EXPECT_EQ(runs, 1);
}

// A task thread registered under `id` for the length of a test.
class Worker : public nbase::FrameworkThread {
 public:
  explicit Worker(int id) : FrameworkThread("worker"), id_(id) {}
  ~Worker() override { Stop(); }

  // Runs everything posted to the worker so far.
  void Drain() {
    std::promise<void> done;
    nbase::ThreadRegistry::PostTaskToThread(id_, [&] { done.set_value(); });
    done.get_future().wait();
  }

 protected:
  void OnThreadInit() override { nbase::ThreadRegistry::RegisterCurrentThread(id_); }
  void OnThreadCleanup() override { nbase::ThreadRegistry::UnregisterCurrentThread(); }

 private:
  const int id_;
};

// Fault: a task posted to another thread still reaches an object deleted in the meantime.
TEST(WeakCallback, PostedTaskOfADeletedObjectDoesNothing) {
  Worker worker(30);
  ASSERT_TRUE(worker.Start());

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(nbase::ThreadRegistry::PostTaskToThread(30, [released] { released.wait(); }));
  int hits = 0;
  auto window = std::make_unique<Window>(&hits);
  Window* raw = window.get();
  ASSERT_TRUE(nbase::ThreadRegistry::PostTaskToThread(
      30, window->ToWeakCallback([raw] { raw->OnProgress(1); })));
  window.reset();  // gone before the worker reaches the task
  release.set_value();
  worker.Drain();
  EXPECT_EQ(hits, 0);
}

// Fault: a closure that is still running on another thread keeps its owner's token alive,
// so the owner's other closures (progress for a window, say) still pass their test on the
// owner's thread after the owner has gone, and reach a deleted object.
TEST(WeakCallback, ClosureRunningElsewhereDoesNotKeepItsOwnerAlive) {
  Worker worker(31);
  ASSERT_TRUE(worker.Start());
  int hits = 0;
  auto window = std::make_unique<Window>(&hits);
  // Counts its runs without touching the window, so a wrong run is seen, not undefined.
  auto progress = window->ToWeakCallback([&hits] { ++hits; });

  std::promise<void> running;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(nbase::ThreadRegistry::PostTaskToThread(
      31, window->ToWeakCallback([&running, released] {
        running.set_value();
        released.wait();  // a long step on the worker
      })));
  running.get_future().wait();
  window.reset();  // the owner goes on this thread while its closure runs on the worker
  const bool expired_while_running = progress.Expired();
  progress();
  const int runs_after_owner_went = hits;
  release.set_value();
  worker.Drain();

  EXPECT_TRUE(expired_while_running);
  EXPECT_EQ(runs_after_owner_went, 0);
}

}  // namespace
