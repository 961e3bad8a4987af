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

// Fault: a task posted to another thread still reaches an object deleted in the meantime.
TEST(WeakCallback, PostedTaskOfADeletedObjectDoesNothing) {
  class Worker : public nbase::FrameworkThread {
   public:
    Worker() : FrameworkThread("worker") {}
    ~Worker() override { Stop(); }
   protected:
    void OnThreadInit() override { nbase::ThreadRegistry::RegisterCurrentThread(30); }
    void OnThreadCleanup() override { nbase::ThreadRegistry::UnregisterCurrentThread(); }
  } worker;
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
  std::promise<void> done;
  nbase::ThreadRegistry::PostTaskToThread(30, [&] { done.set_value(); });
  done.get_future().wait();
  EXPECT_EQ(hits, 0);
}

}  // namespace
