// The four functions that the vendor library calls with its events, on its own
// threads. Each copies the event into TheEventQueue() and returns at once: none calls
// JavaScript, waits for the JavaScript thread or lets an exception reach the vendor.
#pragma once

#include "event_queue.h"
#include "slsdk.h"

namespace remowerk {

// The process-wide queue of vendor events (guarded by TheNodeLocker()).
EventQueue& TheEventQueue();

void SLCALLBACK OnClientEvent(SLHANDLE handle, int32_t event, SLUSERDATA user) noexcept;
void SLCALLBACK OnRemoteEvent(SLHANDLE handle, int32_t first, int32_t second,
                              SLUSERDATA user) noexcept;
// For session callbacks the user value is the owning client or remote handle.
void SLCALLBACK OnClientSessionEvent(SLSESSION session, int32_t event, const void* data,
                                     uint32_t length, SLUSERDATA user) noexcept;
void SLCALLBACK OnRemoteSessionEvent(SLSESSION session, int32_t event, const void* data,
                                     uint32_t length, SLUSERDATA user) noexcept;

}  // namespace remowerk
