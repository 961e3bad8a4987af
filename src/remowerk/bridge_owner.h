// The JavaScript environment that the event bridge serves.
//
// The callback maps hold functions of one environment and the bridge wakes one
// environment's thread, while the module may be loaded by several (the main thread and
// workers). The first environment that opens the bridge or registers a function owns them
// until it is torn down (a worker that ends, the main environment at exit); its clean-up
// releases every function in the maps and frees the bridge for the next environment (the
// open bridge is closed by its own clean-up, event_bridge.cpp). Until then another
// environment is refused whatever would reach the bridge: initialize, uninitialize and
// the registrations throw an Error before any vendor call; a destroy... call still reaches
// the vendor but leaves the owner's functions alone.
//
// Any JavaScript thread may ask; ownership changes hands only through these functions.
#pragma once

#include <napi.h>

namespace remowerk {

// Makes `env` the owner when the bridge has none. True when `env` owns the bridge.
bool ClaimBridge(napi_env env);

// True when `env` owns the bridge.
bool OwnsBridge(napi_env env);

// Throws the Error that refuses a call from an environment that does not own the bridge;
// returns undefined.
Napi::Value RefuseForeignEnvironment(Napi::Env env);

}  // namespace remowerk
