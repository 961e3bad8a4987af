#include "session_options.h"

#include <cstring>

#include "arg_reader.h"
#include "bridge_owner.h"
#include "callback_maps.h"
#include "handle_text.h"
#include "slsdk.h"
#include "trampolines.h"
#include "wide_text.h"
#include "window_parenting.h"

namespace remowerk {
namespace {

// The vendor takes a callback and its user value for option 2: 8 bytes in the 32-bit build.
static_assert(sizeof(SLSessionCallbackOption) == 2 * sizeof(void*), "option 2 is two pointers");

using SetOptionFunction = SLBOOL(SLAPI*)(SLHANDLE, SLSESSION, int32_t, const void*, uint32_t);

}  // namespace

Napi::Value SetSessionOption(const Napi::CallbackInfo& info, SessionSide side) {
  ArgReader args(info);
  SLHANDLE handle;
  uint32_t session, size;
  int32_t option;
  if (!args.CountIs(5) || !args.Handle(0, &handle) || !args.Uint32(1, &session) ||
      !args.Int32(2, &option) || !args.Uint32(4, &size)) {
    return Napi::Value();
  }
  const bool remote = side == SessionSide::kRemote;
  const SetOptionFunction set_option = remote ? SLSetRemoteSessionOpt : SLSetClientSessionOpt;

  if (option == SL_OPT_SESSION_CALLBACK) {
    Napi::Function callback;
    if (!args.Function(3, &callback)) return Napi::Value();
    if (!ClaimBridge(info.Env())) return RefuseForeignEnvironment(info.Env());
    const SLSessionCallbackOption record{remote ? OnRemoteSessionEvent : OnClientSessionEvent,
                                         handle};
    const SLBOOL accepted = set_option(handle, session, option, &record, sizeof record);
    if (accepted) {
      auto& map = remote ? RemoteSessionCallbackMap() : ClientSessionCallbackMap();
      if (!map.Put(info.Env(), SessionKey(handle, session), callback)) return Napi::Value();
    }
    return BoolResult(info.Env(), accepted);
  }

  if (option == SL_OPT_SESSION_CAPTION) {
    std::string text;
    if (!args.Text(3, &text)) return Napi::Value();
    const WideTextBuffer wide = ToWideTextBuffer(text);
    return BoolResult(info.Env(),
                      set_option(handle, session, option, wide.units, wide.size_in_bytes));
  }

  if (remote && option == SL_OPT_SESSION_TITLE) {
    std::string text;
    if (!args.Text(3, &text)) return Napi::Value();
    if (size > text.size() + 1) return Refused(args);
    return BoolResult(info.Env(), set_option(handle, session, option, text.c_str(), size));
  }

  BufferArg buffer;
  if (!args.Buffer(3, &buffer)) return Napi::Value();
  if (remote && option == SL_OPT_SESSION_WINDOW) {
    // The window handle itself travels in place of the data address.
    if (buffer.length < 4) return Refused(args);
    uint32_t window;
    std::memcpy(&window, buffer.data, sizeof window);
    return BoolResult(info.Env(),
                      set_option(handle, session, option,
                                 static_cast<const void*>(WindowFromBits(window)),
                                 size));
  }
  if (buffer.length < size) return Refused(args);
  return BoolResult(info.Env(), set_option(handle, session, option, buffer.data, size));
}

}  // namespace remowerk
