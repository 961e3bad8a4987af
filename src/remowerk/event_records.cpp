#include "event_records.h"

#include <cstring>
#include <limits>
#include <new>

namespace remowerk {

std::unique_ptr<char[]> CopyEventData(const void* data, uint32_t length) noexcept {
  if (!data || length == 0) return nullptr;
  if (length >= std::numeric_limits<size_t>::max() ||
      length == std::numeric_limits<uint32_t>::max()) {
    return nullptr;
  }
  std::unique_ptr<char[]> copy(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), data, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace remowerk
