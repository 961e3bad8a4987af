#include "trampolines.h"

#include <utility>

namespace remowerk {
namespace {

void AppendSessionEvent(EventKind kind, SLSESSION session, int32_t event, const void* data,
                        uint32_t length, SLUSERDATA user) noexcept {
  SessionEventRecord record{session, event, CopyEventData(data, length), length,
                            static_cast<uint32_t>(user)};
  TheEventQueue().Append(QueuedEvent{kind, std::move(record)});
}

}  // namespace

EventQueue& TheEventQueue() {
  static EventQueue queue(TheNodeLocker());
  return queue;
}

void SLCALLBACK OnClientEvent(SLHANDLE handle, int32_t event, SLUSERDATA user) noexcept {
  TheEventQueue().Append(QueuedEvent{kClientEvent, ClientEventRecord{handle, event, user}});
}

void SLCALLBACK OnRemoteEvent(SLHANDLE handle, int32_t first, int32_t second,
                              SLUSERDATA user) noexcept {
  TheEventQueue().Append(
      QueuedEvent{kRemoteEvent, RemoteEventRecord{handle, first, second, user}});
}

void SLCALLBACK OnClientSessionEvent(SLSESSION session, int32_t event, const void* data,
                                     uint32_t length, SLUSERDATA user) noexcept {
  AppendSessionEvent(kClientSessionEvent, session, event, data, length, user);
}

void SLCALLBACK OnRemoteSessionEvent(SLSESSION session, int32_t event, const void* data,
                                     uint32_t length, SLUSERDATA user) noexcept {
  AppendSessionEvent(kRemoteSessionEvent, session, event, data, length, user);
}

}  // namespace remowerk
