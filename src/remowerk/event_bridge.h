// The JavaScript side of the vendor event bridge: `initialize` and `uninitialize`, and
// the delivery of queued vendor events to the functions in the callback maps.
//
// While the bridge is open (from initialize to uninitialize) a thread-safe function
// wakes the JavaScript thread when events arrive, and keeps the host's event loop alive.
// Delivery runs on the JavaScript thread, one event at a time in queue order; an event
// without a registered function is dropped. All functions here run on the JavaScript
// thread of the environment that owns the bridge (bridge_owner.h); initialize and
// uninitialize called from another environment throw.
#pragma once

#include <napi.h>

namespace remowerk {

// Module functions (see the function table in node_engine.cpp).
Napi::Value Initialize(const Napi::CallbackInfo& info);
Napi::Value Uninitialize(const Napi::CallbackInfo& info);

// Delivers every queued event (also those queued while delivering), until the queue is
// empty or the bridge is closed by a callback.
void DispatchEvents(napi_env env);

}  // namespace remowerk
