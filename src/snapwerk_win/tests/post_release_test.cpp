// Handing an object to a posted task: it dies on the thread that runs the task, even when
// that thread runs it before the poster has left the post (the interleaving that left a
// refused capture's references, and the host's event loop, held for good); a refused post
// destroys it at once on the poster's thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "post_release.h"
#include "task_queue.h"

namespace {

using node_util::PostRelease;
using node_util::TaskQueue;

struct AlwaysWakes : TaskQueue::Waker {
  bool Wake() override { return true; }
};

// Notes the thread that destroys it.
struct NotesItsEnd {
  explicit NotesItsEnd(std::thread::id* ended_on) : ended_on(ended_on) {}
  ~NotesItsEnd() { *ended_on = std::this_thread::get_id(); }
  std::thread::id* ended_on;
};

TEST(PostRelease, TheObjectDiesWhereTheTaskRunsEvenWhenItRunsBeforeThePostReturns) {
  AlwaysWakes waker;
  TaskQueue queue(&waker);
  std::thread::id drainer;
  std::thread::id ended_on;
  // The draining thread runs the task while the poster is still inside the post.
  auto post_and_drain_elsewhere = [&](TaskQueue::Task task) {
    const int posted = queue.Post(std::move(task));
    std::thread draining([&] {
      drainer = std::this_thread::get_id();
      queue.Drain();
    });
    draining.join();
    return posted;
  };
  EXPECT_EQ(PostRelease(std::make_unique<NotesItsEnd>(&ended_on), post_and_drain_elsewhere), 0);
  // Fault: an owner the poster keeps past the post makes the poster's thread the last one.
  EXPECT_EQ(ended_on, drainer);
}

TEST(PostRelease, ARefusedPostDestroysTheObjectOnThePostersThreadAtOnce) {
  AlwaysWakes waker;
  TaskQueue queue(&waker);
  queue.Stop();
  std::thread::id ended_on;
  EXPECT_EQ(PostRelease(std::make_unique<NotesItsEnd>(&ended_on),
                        [&](TaskQueue::Task task) { return queue.Post(std::move(task)); }),
            -1);
  // Fault: the object kept alive (leaked) when nothing will ever run the task.
  EXPECT_EQ(ended_on, std::this_thread::get_id());
}

}  // namespace
