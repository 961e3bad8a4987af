// setClientSessionOpt and setRemoteSessionOpt: one option of a session, with the value
// read by option (JavaScript thread).
#pragma once

#include <napi.h>

namespace remowerk {

enum class SessionSide { kClient, kRemote };

// Arguments: handle, session, option, value, size. Checked in the order handle, session,
// option, size, then the value by option:
//   2  a function: registered as the session's callback (the size is not used);
//   7  a string: sent as UTF-16 with its terminator (the size is not used);
//   6  (remote) a string: sent as UTF-8 with `size`, which must not pass its terminator;
//   1  (remote) a buffer of at least 4 bytes: the window handle in it is sent as the value;
//   any other option: a buffer of at least `size` bytes.
Napi::Value SetSessionOption(const Napi::CallbackInfo& info, SessionSide side);

}  // namespace remowerk
