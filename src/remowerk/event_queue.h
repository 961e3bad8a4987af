// EventQueue: vendor events waiting for the JavaScript thread, first in, first out,
// without a size limit, guarded by NodeLocker.
//
// Vendor threads Append; the JavaScript thread opens and closes the queue (initialize,
// uninitialize) and takes the events. While open, the first event appended after the
// JavaScript thread last took events wakes it through the Waker; later ones ride on that
// wake-up. While closed, appended events are dropped, and Close drops the waiting ones,
// so nothing appended before or after an uninitialize is delivered later. Each Open
// starts a new generation, so a dispatch begun in an earlier one stops.
#pragma once

#include <cstdint>
#include <deque>

#include "event_records.h"
#include "node_locker.h"

namespace remowerk {

// Wakes the JavaScript thread. Called under NodeLocker, from any thread; must not block.
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void Wake() noexcept = 0;
};

class EventQueue {
 public:
  explicit EventQueue(NodeLocker& locker) : locker_(locker) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Any thread; never throws (an event that cannot be stored is dropped).
  void Append(QueuedEvent&& event) noexcept;

  // JavaScript thread. Open returns false (and keeps the old waker) when already open.
  bool Open(Waker* waker);
  // Returns the waker of the closed generation (null when it was not open); once Close
  // has returned, no thread calls that waker again.
  Waker* Close();
  bool IsOpen(uint32_t generation) const;
  uint32_t generation() const;

  // Moves every waiting event into `batch` when the queue is open in `generation`.
  // Returns false when nothing was taken.
  bool TakeAll(uint32_t generation, std::deque<QueuedEvent>* batch);

 private:
  NodeLocker& locker_;
  std::deque<QueuedEvent> events_;
  Waker* waker_ = nullptr;
  bool open_ = false;
  bool wake_pending_ = false;
  uint32_t generation_ = 0;
};

}  // namespace remowerk
