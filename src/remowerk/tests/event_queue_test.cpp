// Invariant: every vendor event appended while the bridge is open reaches the JavaScript
// side once, in append order, with an owned copy of its data; nothing appended before
// opening or after closing is ever handed out; the JavaScript thread is woken once per
// batch, never through a closed bridge.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "event_queue.h"
#include "trampolines.h"

namespace remowerk {
namespace {

class CountingWaker : public Waker {
 public:
  void Wake() noexcept override { ++wakes; }
  std::atomic<int> wakes{0};
};

// Each test opens TheEventQueue() and closes it again.
class BridgeQueue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(queue().Open(&waker_)); }
  void TearDown() override { queue().Close(); }
  static EventQueue& queue() { return TheEventQueue(); }
  std::deque<QueuedEvent> TakeAll() {
    std::deque<QueuedEvent> batch;
    queue().TakeAll(queue().generation(), &batch);
    return batch;
  }
  CountingWaker waker_;
};

TEST(EventData, CopiesLengthBytesAndAZero) {
  // Catches a copy without its terminator, a copy that stops at an inner zero, and an
  // overflowing length + 1 (which would allocate 0 bytes and copy 4 GB).
  const char data[] = {'a', 0, 'c'};
  auto copy = CopyEventData(data, 3);
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::memcmp(copy.get(), "a\0c\0", 4), 0);
  EXPECT_FALSE(CopyEventData(nullptr, 3));
  EXPECT_FALSE(CopyEventData(data, 0));
  EXPECT_FALSE(CopyEventData(data, 0xFFFFFFFFu));
}

TEST_F(BridgeQueue, TrampolinesQueueTheirRecordsInOrder) {
  // Catches swapped fields, a session owner not taken from the user value, and records
  // that point into the vendor's memory instead of owning a copy.
  char data[] = "abc";
  OnClientEvent(300, 7, 0);
  OnRemoteEvent(301, -1, 2, 0);
  OnClientSessionEvent(0x80000001u, 3, data, 3, 300);
  OnRemoteSessionEvent(11, 4, nullptr, 5, 301);
  data[0] = 'X';  // the vendor's buffer is only valid during the call

  auto batch = TakeAll();
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch[0].kind, kClientEvent);
  const auto& client = std::get<ClientEventRecord>(batch[0].record);
  EXPECT_EQ(client.handle, 300u);
  EXPECT_EQ(client.event, 7);
  EXPECT_EQ(batch[1].kind, kRemoteEvent);
  const auto& remote = std::get<RemoteEventRecord>(batch[1].record);
  EXPECT_EQ(remote.handle, 301u);
  EXPECT_EQ(remote.first, -1);
  EXPECT_EQ(remote.second, 2);
  EXPECT_EQ(batch[2].kind, kClientSessionEvent);
  const auto& session = std::get<SessionEventRecord>(batch[2].record);
  EXPECT_EQ(session.session, 0x80000001u);
  EXPECT_EQ(session.owner, 300u);
  EXPECT_EQ(session.length, 3u);
  EXPECT_STREQ(session.data.get(), "abc");
  EXPECT_EQ(batch[3].kind, kRemoteSessionEvent);
  EXPECT_FALSE(std::get<SessionEventRecord>(batch[3].record).data);
}

TEST_F(BridgeQueue, WakesOncePerBatch) {
  // Catches a wake per event (floods the host's loop) and a lost wake after a batch.
  OnClientEvent(1, 1, 0);
  OnClientEvent(1, 2, 0);
  OnClientEvent(1, 3, 0);
  EXPECT_EQ(waker_.wakes, 1);
  EXPECT_EQ(TakeAll().size(), 3u);
  OnClientEvent(1, 4, 0);
  EXPECT_EQ(waker_.wakes, 2);
}

TEST_F(BridgeQueue, NothingFromBeforeOrAfterAClosedGeneration) {
  // Catches events delivered after uninitialize, a wake through a released waker, and a
  // dispatch of an old generation continuing after initialize.
  OnClientEvent(1, 1, 0);
  const uint32_t old_generation = queue().generation();
  EXPECT_EQ(queue().Close(), &waker_);
  EXPECT_EQ(queue().Close(), nullptr);  // a second close is harmless
  OnClientEvent(1, 2, 0);               // closed: dropped, no wake
  EXPECT_EQ(waker_.wakes, 1);

  CountingWaker next;
  ASSERT_TRUE(queue().Open(&next));
  EXPECT_FALSE(queue().Open(&next));  // not opened twice
  std::deque<QueuedEvent> batch;
  EXPECT_FALSE(queue().TakeAll(old_generation, &batch));
  EXPECT_FALSE(queue().IsOpen(old_generation));
  EXPECT_TRUE(TakeAll().empty());  // the event of the closed generation is gone
  OnClientEvent(1, 3, 0);
  EXPECT_EQ(next.wakes, 1);
  auto fresh = TakeAll();
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(std::get<ClientEventRecord>(fresh[0].record).event, 3);
  queue().Close();
  ASSERT_TRUE(queue().Open(&waker_));  // for TearDown
}

TEST_F(BridgeQueue, ManyVendorThreadsLoseNothingAndKeepEachOrder) {
  // Catches lost events under contention and reordering within one source.
  constexpr int kThreads = 8;
  constexpr int kPerThread = 20000;
  std::atomic<bool> done{false};
  std::vector<int> next(kThreads, 0);
  int received = 0;
  bool ordered = true;
  std::thread consumer([&] {
    for (;;) {
      const bool finished = done;
      for (auto& event : TakeAll()) {
        const int32_t value = std::get<ClientEventRecord>(event.record).event;
        const int source = value >> 24;
        ordered = ordered && (value & 0xFFFFFF) == next[source];
        ++next[source];
        ++received;
      }
      if (finished) break;
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> vendors;
  for (int t = 0; t < kThreads; ++t) {
    vendors.emplace_back([t] {
      for (int n = 0; n < kPerThread; ++n) OnClientEvent(1, (t << 24) | n, 0);
    });
  }
  for (auto& vendor : vendors) vendor.join();
  done = true;
  consumer.join();
  EXPECT_EQ(received, kThreads * kPerThread);
  EXPECT_TRUE(ordered);
  EXPECT_GE(waker_.wakes, 1);
  EXPECT_LE(waker_.wakes, received);
}

}  // namespace
}  // namespace remowerk
