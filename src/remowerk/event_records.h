// The records of vendor events as they wait in the queue for the JavaScript thread.
// Each record owns its data; nothing in it points into the vendor's memory.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

namespace remowerk {

enum EventKind : int32_t {
  kClientEvent = 1,
  kClientSessionEvent = 2,
  kRemoteEvent = 3,
  kRemoteSessionEvent = 4,
};

struct ClientEventRecord {
  uint32_t handle;
  int32_t event;
  uintptr_t user;  // as the vendor passed it; not read
};

struct RemoteEventRecord {
  uint32_t handle;
  int32_t first;
  int32_t second;
  uintptr_t user;  // not read
};

struct SessionEventRecord {
  uint32_t session;
  int32_t event;
  // The vendor's bytes followed by a zero byte, or null (no data, or data refused).
  std::unique_ptr<char[]> data;
  uint32_t length;  // the vendor's data length
  uint32_t owner;   // client or remote handle, passed back by the vendor as user value
};

struct QueuedEvent {
  EventKind kind;
  std::variant<ClientEventRecord, RemoteEventRecord, SessionEventRecord> record;
};

// Copies the vendor's data for a session record: length bytes and a zero byte. Gives
// null when there is no data, when length + 1 would not fit the size type (a length the
// copy cannot hold) or when memory runs out; never throws.
std::unique_ptr<char[]> CopyEventData(const void* data, uint32_t length) noexcept;

}  // namespace remowerk
