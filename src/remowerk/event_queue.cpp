#include "event_queue.h"

#include <utility>

namespace remowerk {

void EventQueue::Append(QueuedEvent&& event) noexcept {
  NodeLock hold(locker_);
  if (!open_) return;
  try {
    events_.push_back(std::move(event));
  } catch (...) {
    return;  // out of memory: this event is lost, the vendor thread goes on
  }
  if (!wake_pending_) {
    wake_pending_ = true;
    waker_->Wake();
  }
}

bool EventQueue::Open(Waker* waker) {
  NodeLock hold(locker_);
  if (open_) return false;
  open_ = true;
  ++generation_;
  waker_ = waker;
  wake_pending_ = false;
  return true;
}

Waker* EventQueue::Close() {
  std::deque<QueuedEvent> dropped;
  Waker* waker;
  {
    NodeLock hold(locker_);
    if (!open_) return nullptr;
    open_ = false;
    waker = waker_;
    waker_ = nullptr;
    wake_pending_ = false;
    dropped.swap(events_);
  }
  return waker;  // the dropped events are freed here, outside the lock
}

bool EventQueue::IsOpen(uint32_t generation) const {
  NodeLock hold(locker_);
  return open_ && generation_ == generation;
}

uint32_t EventQueue::generation() const {
  NodeLock hold(locker_);
  return generation_;
}

bool EventQueue::TakeAll(uint32_t generation, std::deque<QueuedEvent>* batch) {
  NodeLock hold(locker_);
  if (!open_ || generation_ != generation) return false;
  wake_pending_ = false;
  if (events_.empty()) return false;
  batch->swap(events_);
  return true;
}

}  // namespace remowerk
