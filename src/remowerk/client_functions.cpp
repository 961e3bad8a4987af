// The client side of the vendor library: clients, logins, client sessions and chat.
#include "arg_reader.h"
#include "bridge_owner.h"
#include "callback_maps.h"
#include "handle_text.h"
#include "module_functions.h"
#include "session_options.h"
#include "slsdk.h"
#include "trampolines.h"

namespace remowerk {

Napi::Value CreateClient(const Napi::CallbackInfo& info) {
  return Napi::String::New(info.Env(), HandleToText(SLCreateClient()));
}

Napi::Value DestroyClient(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  if (!args.CountIs(1) || !args.Handle(0, &client)) return Napi::Value();
  const SLBOOL destroyed = SLDestroyClient(client);
  ClientCallbackMap().Erase(info.Env(), client);  // also when the vendor refused
  return BoolResult(info.Env(), destroyed);
}

Napi::Value OpenClientLog(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  std::string path;
  if (!args.CountIs(2) || !args.Handle(0, &client) || !args.Text(1, &path)) return Napi::Value();
  return BoolResult(info.Env(), SLOpenClientLog(client, path.c_str(), 0));
}

Napi::Value SetClientCallback(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  Napi::Function callback;
  if (!args.CountIs(2) || !args.Handle(0, &client) || !args.Function(1, &callback)) {
    return Napi::Value();
  }
  if (!ClaimBridge(info.Env())) return RefuseForeignEnvironment(info.Env());
  const SLBOOL accepted = SLSetClientCallback(client, OnClientEvent, 0);
  if (accepted && !ClientCallbackMap().Put(info.Env(), client, callback)) return Napi::Value();
  return BoolResult(info.Env(), accepted);
}

Napi::Value ClientLoginWithOpenID(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  std::string first, second, third;
  bool flag;
  if (!args.CountIs(5) || !args.Handle(0, &client) || !args.Text(1, &first) ||
      !args.Text(2, &second) || !args.Text(3, &third) || !args.Bool(4, &flag)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLClientLoginWithOpenID(client, first.c_str(), second.c_str(),
                                                        third.c_str(), flag ? 1 : 0));
}

Napi::Value ClientLoginWithLicense(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  std::string first, second;
  if (!args.CountIs(3) || !args.Handle(0, &client) || !args.Text(1, &first) ||
      !args.Text(2, &second)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLClientLoginWithLicense(client, first.c_str(), second.c_str()));
}

Napi::Value ClientLogout(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  if (!args.CountIs(1) || !args.Handle(0, &client)) return Napi::Value();
  return BoolResult(info.Env(), SLClientLogout(client));
}

Napi::Value ClientIsOnLoginned(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  if (!args.CountIs(1) || !args.Handle(0, &client)) return Napi::Value();
  return BoolResult(info.Env(), SLClientIsOnLoginned(client));
}

Napi::Value GetClientAddress(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  if (!args.CountIs(1) || !args.Handle(0, &client)) return Napi::Value();
  return TextResult(info.Env(), SLGetClientAddress(client));
}

Napi::Value CreateClientSession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  int32_t kind;
  if (!args.CountIs(2) || !args.Handle(0, &client) || !args.Int32(1, &kind)) {
    return Napi::Value();
  }
  return IntResult(info.Env(), static_cast<int32_t>(SLCreateClientSession(client, kind)));
}

Napi::Value DestroyClientSession(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  uint32_t session;
  if (!args.CountIs(2) || !args.Handle(0, &client) || !args.Uint32(1, &session)) {
    return Napi::Value();
  }
  const SLBOOL destroyed = SLDestroyClientSession(client, session);
  ClientSessionCallbackMap().Erase(info.Env(), SessionKey(client, session));
  return BoolResult(info.Env(), destroyed);
}

Napi::Value GetClientSessionName(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  uint32_t session;
  if (!args.CountIs(2) || !args.Handle(0, &client) || !args.Uint32(1, &session)) {
    return Napi::Value();
  }
  return TextResult(info.Env(), SLGetClientSessionName(client, session));
}

Napi::Value GetClientSessionOpt(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  uint32_t session, size;
  int32_t option;
  BufferArg buffer;
  if (!args.CountIs(5) || !args.Handle(0, &client) || !args.Uint32(1, &session) ||
      !args.Int32(2, &option) || !args.Buffer(3, &buffer) || !args.Uint32(4, &size)) {
    return Napi::Value();
  }
  if (buffer.length < size) return Refused(args);
  return BoolResult(info.Env(), SLGetClientSessionOpt(client, session, option, buffer.data, size));
}

Napi::Value SetClientSessionOpt(const Napi::CallbackInfo& info) {
  return SetSessionOption(info, SessionSide::kClient);
}

Napi::Value ClientStartChat(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE client;
  uint32_t session;
  bool flag;
  if (!args.CountIs(3) || !args.Handle(0, &client) || !args.Uint32(1, &session) ||
      !args.Bool(2, &flag)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLClientStartChat(client, session, flag ? 1 : 0));
}

}  // namespace remowerk
