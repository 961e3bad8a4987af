// The bridge's queue: tasks from any thread run on the draining thread one after another,
// each once, in the order their posts took the lock; a task posted while draining runs in
// the same drain; a burst costs one drain; a stopped queue refuses and destroys what waits
// without running it; and a task may post while it runs or while it is destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "task_queue.h"

namespace {

using node_util::TaskQueue;

struct CountingWaker : TaskQueue::Waker {
  std::atomic<int> wakes{0};
  bool answer = true;
  bool Wake() override {
    ++wakes;
    return answer;
  }
};

TEST(TaskQueue, TasksFromTwoThreadsRunOnceEachInPostingOrder) {
  CountingWaker waker;
  TaskQueue queue(&waker);
  std::mutex order_lock;
  std::vector<int> posted;
  std::vector<int> ran;
  auto poster = [&](int base) {
    for (int i = 0; i < 500; ++i) {
      // The post order is the order in which posts take the queue's lock: record it under
      // a lock held across the post.
      std::lock_guard<std::mutex> guard(order_lock);
      const int id = base + i;
      posted.push_back(id);
      EXPECT_EQ(queue.Post([&ran, id] { ran.push_back(id); }), 0);
    }
  };
  std::thread a(poster, 0);
  std::thread b(poster, 10000);
  a.join();
  b.join();
  // Fault: tasks lost, run twice, or out of order.
  EXPECT_EQ(queue.Drain(), 1000);
  EXPECT_EQ(ran, posted);
  EXPECT_EQ(queue.Drain(), 0);
}

TEST(TaskQueue, ATaskThatPostsGetsItsTaskRunInTheSameDrain) {
  CountingWaker waker;
  TaskQueue queue(&waker);
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(2); });  // fault: a deadlock on a lock held while running
  });
  EXPECT_EQ(queue.Drain(), 2);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(TaskQueue, TenPostsBeforeTheLoopRunsDrainInOnePass) {
  CountingWaker waker;
  TaskQueue queue(&waker);
  int ran = 0;
  for (int i = 0; i < 10; ++i) queue.Post([&] { ++ran; });
  EXPECT_EQ(queue.Drain(), 10);
  EXPECT_EQ(ran, 10);
  EXPECT_EQ(waker.wakes.load(), 10);  // each post asks; the wake-ups may merge
}

// Posts from its destructor, as a capture's callback does when it is released.
struct PostsWhenDestroyed {
  PostsWhenDestroyed(TaskQueue* q, int* p) : queue(q), posted(p) {}
  TaskQueue* queue;
  int* posted;
  ~PostsWhenDestroyed() {
    if (queue->Post([] {}) == 0) ++*posted;
  }
};

TEST(TaskQueue, DestroyingATaskMayPostBothAfterRunningAndWhenStopped) {
  CountingWaker waker;
  TaskQueue queue(&waker);
  int posted = 0;
  {
    auto holder = std::make_shared<PostsWhenDestroyed>(&queue, &posted);
    queue.Post([holder] {});
  }
  // Fault: the task destroyed while the queue's lock is held (a self-deadlock here).
  EXPECT_EQ(queue.Drain(), 2);  // the task, then what its destruction posted
  EXPECT_EQ(posted, 1);

  {
    auto holder = std::make_shared<PostsWhenDestroyed>(&queue, &posted);
    queue.Post([holder] {});
  }
  queue.Stop();  // destroys the waiting task: its post is refused, nothing hangs
  EXPECT_EQ(posted, 1);
}

TEST(TaskQueue, AStoppedQueueRefusesAndNeverRunsWhatWaited) {
  CountingWaker waker;
  TaskQueue queue(&waker);
  int ran = 0;
  queue.Post([&] { ++ran; });
  queue.Stop();
  EXPECT_EQ(queue.Post([&] { ++ran; }), -1);
  EXPECT_EQ(queue.Drain(), 0);
  EXPECT_EQ(ran, 0);
  const int wakes = waker.wakes.load();
  queue.Post([] {});
  EXPECT_EQ(waker.wakes.load(), wakes);  // no wake-up after the stop
}

TEST(TaskQueue, AFailedWakeUpKeepsTheTaskForTheNextOne) {
  CountingWaker waker;
  waker.answer = false;
  TaskQueue queue(&waker);
  int ran = 0;
  EXPECT_EQ(queue.Post([&] { ++ran; }), -1);
  EXPECT_EQ(queue.Drain(), 1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
