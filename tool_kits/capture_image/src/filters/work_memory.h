// Work memory of the filters: one 64-byte-aligned block per request, freed by its owner, or
// kept by it for the next call of the same size or smaller (fresh memory costs its first
// touch). Sizes are 64-bit: a request this process cannot address fails like one the heap
// refuses. The counters and the test limit are process-wide and safe on any thread.
#pragma once

#include <cstdint>
#include <memory>

class WorkBuffer {
 public:
  // Empty when the block cannot be had.
  static WorkBuffer Allocate(uint64_t bytes);

  WorkBuffer() = default;
  WorkBuffer(WorkBuffer&& other) noexcept;
  WorkBuffer& operator=(WorkBuffer&& other) noexcept;
  ~WorkBuffer();

  // Keeps the block when it holds at least `bytes`; otherwise frees it first and allocates
  // one of `bytes`. False, holding nothing, when that cannot be had.
  bool Reserve(uint64_t bytes);

  uint64_t bytes() const { return bytes_; }
  template <typename T>
  T* As() const { return static_cast<T*>(block_.get()); }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  void Release();

  struct AlignedFree {
    void operator()(void* block) const;
  };
  std::unique_ptr<void, AlignedFree> block_;
  uint64_t bytes_ = 0;
};

// The most work memory held at once since the last reset, in bytes (the benchmark prints it).
uint64_t WorkMemoryPeak();
void ResetWorkMemoryPeak();
// Blocks allocated since the process started (a kept block that is reused adds none).
uint64_t WorkMemoryAllocations();

// Tests: requests above `bytes` fail as if the heap were exhausted; 0 lifts the limit.
void SetWorkMemoryLimitForTesting(uint64_t bytes);
