#include "firing.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "library.h"
#include "no_destructor.h"

namespace slstub {

double NowMicroseconds() {
  static const double ticks_per_us = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticks_per_us;
}

namespace {

// Writes `value` in decimal at `out` and returns the end. Hand-made because the C
// runtime's formatting takes a process-wide lock, which would make the firing threads
// wait for one another instead of for the library's caller.
char* AppendDecimal(char* out, uint64_t value) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) *out++ = digits[--count];
  return out;
}

}  // namespace

struct FiringRuns::Run {
  uint32_t id;
  SLStubFiring firing;
  std::vector<uint8_t> data;  // the run's own copy of its fixed data
  ClientTarget client{nullptr, 0};
  RemoteTarget remote{nullptr, 0};
  SessionTarget session{nullptr, 0};
  FiringRuns* owner;
};

FiringRuns& FiringRuns::Instance() {
  static NoDestructor<FiringRuns> runs;
  return runs.get();
}

FiringRuns::~FiringRuns() = default;

uint32_t FiringRuns::Start(const SLStubFiring& firing) {
  if (firing.threads < 1 || firing.threads > 64) return 0;
  auto run = std::make_unique<Run>();
  run->firing = firing;
  run->owner = this;
  Library& library = Library::Instance();
  bool found = false;
  switch (firing.target) {
    case SL_STUB_TARGET_CLIENT: found = library.ClientTargetOf(firing.handle, &run->client); break;
    case SL_STUB_TARGET_REMOTE: found = library.RemoteTargetOf(firing.handle, &run->remote); break;
    case SL_STUB_TARGET_CLIENT_SESSION:
    case SL_STUB_TARGET_REMOTE_SESSION:
      found = library.SessionTargetOf(firing.handle,
                                      firing.target == SL_STUB_TARGET_REMOTE_SESSION,
                                      firing.session, &run->session);
      break;
    default: break;
  }
  if (!found) return 0;
  if (firing.data && firing.length) {
    const auto* bytes = static_cast<const uint8_t*>(firing.data);
    run->data.assign(bytes, bytes + firing.length);
  }
  uint32_t id;
  {
    std::lock_guard<std::mutex> hold(lock_);
    id = next_id_++;
    running_ += firing.threads;
  }
  run->id = id;
  std::vector<std::thread> started;
  Run* raw = run.get();
  for (uint32_t t = 0; t < firing.threads; ++t) started.emplace_back(FireThread, raw, t);
  {
    std::lock_guard<std::mutex> hold(lock_);
    runs_.push_back(std::move(run));
    for (auto& thread : started) threads_.push_back(std::move(thread));
  }
  if (firing.flags & SL_STUB_FIRE_WAIT) WaitAll();
  return id;
}

bool FiringRuns::WaitAllFor(uint32_t milliseconds) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    if (!finished_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                            [this] { return running_ == 0; })) {
      return false;
    }
  }
  WaitAll();
  return true;
}

void FiringRuns::WaitAll() {
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<Run>> runs;
  {
    std::lock_guard<std::mutex> hold(lock_);
    threads.swap(threads_);
    runs.swap(runs_);
  }
  for (auto& thread : threads) thread.join();
  runs.clear();
}

uint32_t FiringRuns::TakeFiredOrder(uint32_t* entries, uint32_t count) {
  std::lock_guard<std::mutex> hold(order_lock_);
  const uint32_t total = static_cast<uint32_t>(order_.size());
  if (!entries) return total;
  for (uint32_t i = 0; i < count && i < total; ++i) entries[i] = order_[i];
  order_.clear();
  return total;
}

void FiringRuns::FireThread(Run* run, uint32_t thread_index) {
  const SLStubFiring& firing = run->firing;
  const bool serialize = firing.flags & SL_STUB_FIRE_SERIALIZE;
  const double interval_us = firing.rate ? 1e6 / firing.rate : 0;
  const double start = NowMicroseconds();
  char text[64];  // the sequence text, without touching the heap
  for (uint32_t n = 0; n < firing.per_thread; ++n) {
    if (interval_us > 0) {
      // Sleeps while ahead of the schedule, then sends what has come due: events go out
      // in small bursts (a millisecond's worth), as from a network, without spinning.
      const double due = start + n * interval_us;
      while (NowMicroseconds() < due) Sleep(1);
    }
    std::unique_lock<std::mutex> order_hold(run->owner->order_lock_, std::defer_lock);
    if (serialize) {
      order_hold.lock();
      run->owner->order_.push_back(((run->id & 0xFF) << 24) | ((thread_index & 0x3F) << 18) |
                                   (n & 0x3FFFF));
    }
    switch (firing.target) {
      case SL_STUB_TARGET_CLIENT:
        run->client.callback(firing.handle, static_cast<int32_t>((thread_index << 24) | n),
                             run->client.user);
        break;
      case SL_STUB_TARGET_REMOTE:
        run->remote.callback(firing.handle, static_cast<int32_t>(thread_index),
                             static_cast<int32_t>(n), run->remote.user);
        break;
      default: {
        const void* data;
        uint32_t length;
        if (firing.flags & SL_STUB_FIRE_FIXED_DATA) {
          data = run->data.empty() ? "" : static_cast<const void*>(run->data.data());
          if (firing.flags & SL_STUB_FIRE_NULL_DATA) data = nullptr;
          length = static_cast<uint32_t>(run->data.size());
        } else {
          char* end = AppendDecimal(text, n);
          if (firing.flags & SL_STUB_FIRE_TIMESTAMP) {
            *end++ = ' ';
            end = AppendDecimal(end, static_cast<uint64_t>(NowMicroseconds() * 1000.0));
          }
          data = text;
          length = static_cast<uint32_t>(end - text);
        }
        if (firing.told_length) length = firing.told_length;
        run->session.callback(firing.session, static_cast<int32_t>(thread_index), data, length,
                              run->session.user);
      }
    }
  }
  std::lock_guard<std::mutex> hold(run->owner->lock_);
  --run->owner->running_;
  run->owner->finished_.notify_all();
}

}  // namespace slstub
