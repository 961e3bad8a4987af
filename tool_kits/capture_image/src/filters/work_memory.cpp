#include "filters/work_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

constexpr size_t kAlignment = 64;  // a cache line, and more than the 16 bytes SSE loads need

std::atomic<uint64_t> g_in_use{0};
std::atomic<uint64_t> g_peak{0};
std::atomic<uint64_t> g_limit{0};
std::atomic<uint64_t> g_allocations{0};

void RecordInUse(uint64_t in_use) {
  uint64_t peak = g_peak.load();
  while (in_use > peak && !g_peak.compare_exchange_weak(peak, in_use)) {
  }
}

}  // namespace

WorkBuffer WorkBuffer::Allocate(uint64_t bytes) {
  WorkBuffer buffer;
  const uint64_t limit = g_limit.load();
  if (bytes == 0 || bytes > std::numeric_limits<size_t>::max() || (limit != 0 && bytes > limit)) return buffer;
  buffer.block_.reset(_aligned_malloc(static_cast<size_t>(bytes), kAlignment));
  if (buffer.block_) {
    buffer.bytes_ = bytes;
    ++g_allocations;
    RecordInUse(g_in_use += bytes);
  }
  return buffer;
}

bool WorkBuffer::Reserve(uint64_t bytes) {
  if (block_ && bytes_ >= bytes) return true;
  Release();  // before the bigger block, so that both are never held at once
  *this = Allocate(bytes);
  return static_cast<bool>(*this);
}

WorkBuffer::WorkBuffer(WorkBuffer&& other) noexcept
    : block_(std::move(other.block_)), bytes_(std::exchange(other.bytes_, 0)) {}

WorkBuffer& WorkBuffer::operator=(WorkBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = std::move(other.block_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

WorkBuffer::~WorkBuffer() { Release(); }

void WorkBuffer::Release() {
  if (!block_) return;
  block_.reset();
  g_in_use -= std::exchange(bytes_, 0);
}

void WorkBuffer::AlignedFree::operator()(void* block) const { _aligned_free(block); }

uint64_t WorkMemoryPeak() { return g_peak.load(); }

void ResetWorkMemoryPeak() { g_peak = g_in_use.load(); }

uint64_t WorkMemoryAllocations() { return g_allocations.load(); }

void SetWorkMemoryLimitForTesting(uint64_t bytes) { g_limit = bytes; }
