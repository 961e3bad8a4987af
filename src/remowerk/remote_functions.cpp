// The remote side of the vendor library: remotes, their callbacks and sessions.
#include <cstring>

#include "arg_reader.h"
#include "bridge_owner.h"
#include "callback_maps.h"
#include "handle_text.h"
#include "module_functions.h"
#include "session_options.h"
#include "slsdk.h"
#include "trampolines.h"

namespace remowerk {

Napi::Value CreateRemote(const Napi::CallbackInfo& info) {
  return Napi::String::New(info.Env(), HandleToText(SLCreateRemote()));
}

Napi::Value DestroyRemote(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  if (!args.CountIs(1) || !args.Handle(0, &remote)) return Napi::Value();
  const SLBOOL destroyed = SLDestroyRemote(remote);
  RemoteCallbackMap().Erase(info.Env(), remote);  // also when the vendor refused
  return BoolResult(info.Env(), destroyed);
}

Napi::Value OpenRemoteLog(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  std::string path;
  if (!args.CountIs(2) || !args.Handle(0, &remote) || !args.Text(1, &path)) return Napi::Value();
  return BoolResult(info.Env(), SLOpenRemoteLog(remote, path.c_str(), 0));
}

Napi::Value SetRemoteCallback(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  Napi::Function callback;
  if (!args.CountIs(2) || !args.Handle(0, &remote) || !args.Function(1, &callback)) {
    return Napi::Value();
  }
  if (!ClaimBridge(info.Env())) return RefuseForeignEnvironment(info.Env());
  const SLBOOL accepted = SLSetRemoteCallback(remote, OnRemoteEvent, 0);
  if (accepted && !RemoteCallbackMap().Put(info.Env(), remote, callback)) return Napi::Value();
  return BoolResult(info.Env(), accepted);
}

Napi::Value CreateRemoteSession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  int32_t kind;
  std::string first, second;
  if (!args.CountIs(4) || !args.Handle(0, &remote) || !args.Int32(1, &kind) ||
      !args.Text(2, &first) || !args.Text(3, &second)) {
    return Napi::Value();
  }
  return IntResult(info.Env(), static_cast<int32_t>(SLCreateRemoteSession(
                                   remote, kind, first.c_str(), second.c_str())));
}

Napi::Value CreateRemoteEmptySession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  int32_t kind;
  if (!args.CountIs(2) || !args.Handle(0, &remote) || !args.Int32(1, &kind)) {
    return Napi::Value();
  }
  return IntResult(info.Env(), static_cast<int32_t>(SLCreateRemoteEmptySession(remote, kind)));
}

Napi::Value ConnectRemoteSession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  std::string first, second;
  if (!args.CountIs(4) || !args.Handle(0, &remote) || !args.Uint32(1, &session) ||
      !args.Text(2, &first) || !args.Text(3, &second)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(),
                    SLConnectRemoteSession(remote, session, first.c_str(), second.c_str()));
}

Napi::Value DestroyRemoteSession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  if (!args.CountIs(2) || !args.Handle(0, &remote) || !args.Uint32(1, &session)) {
    return Napi::Value();
  }
  const SLBOOL destroyed = SLDestroyRemoteSession(remote, session);
  RemoteSessionCallbackMap().Erase(info.Env(), SessionKey(remote, session));
  return BoolResult(info.Env(), destroyed);
}

Napi::Value GetRemoteSessionOpt(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session, size;
  int32_t option;
  BufferArg buffer;
  if (!args.CountIs(5) || !args.Handle(0, &remote) || !args.Uint32(1, &session) ||
      !args.Int32(2, &option) || !args.Buffer(3, &buffer) || !args.Uint32(4, &size)) {
    return Napi::Value();
  }
  // The first 4 bytes are cleared before the vendor fills the buffer.
  if (buffer.length < 4 || buffer.length < size) return Refused(args);
  std::memset(buffer.data, 0, 4);
  return BoolResult(info.Env(), SLGetRemoteSessionOpt(remote, session, option, buffer.data, size));
}

Napi::Value SetRemoteSessionOpt(const Napi::CallbackInfo& info) {
  return SetSessionOption(info, SessionSide::kRemote);
}

}  // namespace remowerk
