// The JavaScript environment that screen capture serves.
//
// The UI thread with its capture window, and the bridge that carries each result back to a
// JavaScript thread, serve one JavaScript environment, while the module may be loaded by
// several (the main thread and workers). The first environment that starts or asks for a
// capture (initCapture, startCapture) owns them until it is torn down (a worker that ends,
// the main environment at exit). The owner's clean-up stops the UI thread, which ends a
// capture still open, shuts the bridge and frees both for the next environment. Until then
// another environment is refused whatever would reach them: its initCapture, startCapture
// and cleanupCapture throw an Error before anything starts, and its own teardown touches
// nothing. isCaptureTracking answers every environment.
//
// Any JavaScript thread may call these; ownership changes hands only through them and the
// owner's clean-up.
#pragma once

#include <napi.h>

namespace Snapwerk {

// Makes `env` the owner when there is none, building the bridge for it. True when `env`
// owns capture; false, with an Error pending, when another environment does (or, rarely,
// when Node-API refuses the bridge).
bool ClaimCapture(Napi::Env env);

// False, with the refusal pending, when another environment owns capture; true when `env`
// owns it or nobody does.
bool RefuseIfForeign(Napi::Env env);

}  // namespace Snapwerk
