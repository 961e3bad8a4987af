// The 41 exports of slsdk.dll. Each records its call (ApiCall) and hands the work to
// the Library.
#include <cstring>

#include "api_call.h"
#include "library.h"
#include "slsdk.h"

using slstub::ApiCall;
using slstub::JsonValue;
using slstub::Library;

namespace {

JsonValue Num(int64_t value) { return JsonValue::Number(value); }
JsonValue Text(const char* text) { return JsonValue::Text(text); }
JsonValue Pointer(const void* value) {
  return JsonValue::Number(static_cast<int64_t>(reinterpret_cast<uintptr_t>(value)));
}

// How a session option's data appears in the record: option 1 is a value, not an
// address; the others are bytes.
JsonValue OptionData(int32_t option, const void* data, uint32_t size) {
  if (option == SL_OPT_SESSION_WINDOW) return Pointer(data);
  return JsonValue::Hex(data, size);
}

Library& Lib() { return Library::Instance(); }

}  // namespace

extern "C" {

// --- Library -------------------------------------------------------------------------

SLBOOL SLAPI SLInitialize(void) {
  ApiCall call("SLInitialize", {});
  return call.Result<SLBOOL>(call.Run([] { return Lib().Initialize(); }));
}

SLBOOL SLAPI SLUninitialize(void) {
  ApiCall call("SLUninitialize", {});
  return call.Result<SLBOOL>(call.Run([] { return Lib().Uninitialize(); }));
}

int32_t SLAPI SLGetLastError(void) {
  ApiCall call("SLGetLastError", {});
  return call.Result(slstub::LastError());
}

SLBOOL SLAPI SLSetLastError(int32_t code) {
  ApiCall call("SLSetLastError", {Num(code)});
  const bool ok = call.Run([] { return 0; });
  if (ok) slstub::SetLastError(code);
  return call.Result<SLBOOL>(ok);
}

const char* SLAPI SLGetErrorDesc(int32_t code) {
  ApiCall call("SLGetErrorDesc", {Num(code)});
  const char* text = nullptr;
  call.Run([&] {
    text = Lib().ErrorDescription(code);
    return text ? 0 : SL_ERR_INVALID_ARGUMENT;
  });
  return call.TextResult(text);
}

SLBOOL SLAPI SLSetLanguage(int32_t language) {
  ApiCall call("SLSetLanguage", {Num(language)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().SetLanguage(language); }));
}

// --- Client --------------------------------------------------------------------------

SLHANDLE SLAPI SLCreateClient(void) {
  ApiCall call("SLCreateClient", {});
  SLHANDLE client = 0;
  call.Run([&] { return Lib().CreateClient(&client); });
  return call.Result(client);
}

SLBOOL SLAPI SLDestroyClient(SLHANDLE client) {
  ApiCall call("SLDestroyClient", {Num(client)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().DestroyClient(client); }));
}

SLBOOL SLAPI SLOpenClientLog(SLHANDLE client, const char* path, uint32_t flags) {
  ApiCall call("SLOpenClientLog", {Num(client), Text(path), Num(flags)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().OpenLog(client, false, path, flags); }));
}

SLBOOL SLAPI SLSetClientCallback(SLHANDLE client, SLClientCallback callback, SLUSERDATA user) {
  ApiCall call("SLSetClientCallback",
               {Num(client), Pointer(reinterpret_cast<const void*>(callback)), Num(user)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().SetClientCallback(client, callback, user); }));
}

SLBOOL SLAPI SLClientLoginWithOpenID(SLHANDLE client, const char* open_id, const char* token,
                                     const char* server, SLBOOL secure) {
  ApiCall call("SLClientLoginWithOpenID",
               {Num(client), Text(open_id), Text(token), Text(server), Num(secure)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().LoginWithOpenID(client, open_id, token, server, secure); }));
}

SLBOOL SLAPI SLClientLoginWithLicense(SLHANDLE client, const char* license,
                                      const char* secret) {
  ApiCall call("SLClientLoginWithLicense", {Num(client), Text(license), Text(secret)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().LoginWithLicense(client, license, secret); }));
}

SLBOOL SLAPI SLClientLogout(SLHANDLE client) {
  ApiCall call("SLClientLogout", {Num(client)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().Logout(client); }));
}

SLBOOL SLAPI SLClientIsOnLoginned(SLHANDLE client) {
  ApiCall call("SLClientIsOnLoginned", {Num(client)});
  bool logged_in = false;
  const bool ok = call.Run([&] { return Lib().IsLoggedIn(client, &logged_in); });
  return call.Result<SLBOOL>(ok && logged_in);
}

const char* SLAPI SLGetClientAddress(SLHANDLE client) {
  ApiCall call("SLGetClientAddress", {Num(client)});
  const char* address = nullptr;
  call.Run([&] { return Lib().ClientAddress(client, &address); });
  return call.TextResult(address);
}

// --- Client sessions -----------------------------------------------------------------

SLSESSION SLAPI SLCreateClientSession(SLHANDLE client, int32_t kind) {
  ApiCall call("SLCreateClientSession", {Num(client), Num(kind)});
  SLSESSION session = 0;
  call.Run([&] { return Lib().CreateSession(client, false, kind, &session); });
  return call.Result(session);
}

SLBOOL SLAPI SLDestroyClientSession(SLHANDLE client, SLSESSION session) {
  ApiCall call("SLDestroyClientSession", {Num(client), Num(session)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().DestroySession(client, false, session); }));
}

const char* SLAPI SLGetClientSessionName(SLHANDLE client, SLSESSION session) {
  ApiCall call("SLGetClientSessionName", {Num(client), Num(session)});
  const char* name = nullptr;
  call.Run([&] { return Lib().SessionName(client, session, &name); });
  return call.TextResult(name);
}

SLBOOL SLAPI SLGetClientSessionOpt(SLHANDLE client, SLSESSION session, int32_t option,
                                   void* data, uint32_t size) {
  ApiCall call("SLGetClientSessionOpt",
               {Num(client), Num(session), Num(option), JsonValue::Out(), Num(size)});
  std::vector<uint8_t> written;
  const bool ok = call.Run([&] {
    return Lib().GetSessionOption(client, false, session, option, data, size, &written);
  });
  if (ok) call.Output(JsonValue::Hex(written.data(), static_cast<uint32_t>(written.size())));
  return call.Result<SLBOOL>(ok);
}

SLBOOL SLAPI SLSetClientSessionOpt(SLHANDLE client, SLSESSION session, int32_t option,
                                   const void* data, uint32_t size) {
  ApiCall call("SLSetClientSessionOpt", {Num(client), Num(session), Num(option),
                                          OptionData(option, data, size), Num(size)});
  return call.Result<SLBOOL>(call.Run(
      [&] { return Lib().SetSessionOption(client, false, session, option, data, size); }));
}

SLBOOL SLAPI SLClientStartChat(SLHANDLE client, SLSESSION session, SLBOOL voice) {
  ApiCall call("SLClientStartChat", {Num(client), Num(session), Num(voice)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().StartChat(client, session, voice); }));
}

// --- Remote --------------------------------------------------------------------------

SLHANDLE SLAPI SLCreateRemote(void) {
  ApiCall call("SLCreateRemote", {});
  SLHANDLE remote = 0;
  call.Run([&] { return Lib().CreateRemote(&remote); });
  return call.Result(remote);
}

SLBOOL SLAPI SLDestroyRemote(SLHANDLE remote) {
  ApiCall call("SLDestroyRemote", {Num(remote)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().DestroyRemote(remote); }));
}

SLBOOL SLAPI SLOpenRemoteLog(SLHANDLE remote, const char* path, uint32_t flags) {
  ApiCall call("SLOpenRemoteLog", {Num(remote), Text(path), Num(flags)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().OpenLog(remote, true, path, flags); }));
}

SLBOOL SLAPI SLSetRemoteCallback(SLHANDLE remote, SLRemoteCallback callback, SLUSERDATA user) {
  ApiCall call("SLSetRemoteCallback",
               {Num(remote), Pointer(reinterpret_cast<const void*>(callback)), Num(user)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().SetRemoteCallback(remote, callback, user); }));
}

// --- Remote sessions -----------------------------------------------------------------

SLSESSION SLAPI SLCreateRemoteSession(SLHANDLE remote, int32_t kind, const char* address,
                                      const char* password) {
  ApiCall call("SLCreateRemoteSession", {Num(remote), Num(kind), Text(address), Text(password)});
  SLSESSION session = 0;
  call.Run([&] {
    if (!address || !*address || !password) return static_cast<int32_t>(SL_ERR_INVALID_ARGUMENT);
    if (const int32_t error = Lib().CreateSession(remote, true, kind, &session)) return error;
    if (const int32_t error = Lib().ConnectSession(remote, session, address, password)) {
      Lib().DestroySession(remote, true, session);
      session = 0;
      return error;
    }
    return static_cast<int32_t>(SL_ERR_OK);
  });
  return call.Result(session);
}

SLSESSION SLAPI SLCreateRemoteEmptySession(SLHANDLE remote, int32_t kind) {
  ApiCall call("SLCreateRemoteEmptySession", {Num(remote), Num(kind)});
  SLSESSION session = 0;
  call.Run([&] { return Lib().CreateSession(remote, true, kind, &session); });
  return call.Result(session);
}

SLBOOL SLAPI SLConnectRemoteSession(SLHANDLE remote, SLSESSION session, const char* address,
                                    const char* password) {
  ApiCall call("SLConnectRemoteSession",
               {Num(remote), Num(session), Text(address), Text(password)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().ConnectSession(remote, session, address, password); }));
}

SLBOOL SLAPI SLDestroyRemoteSession(SLHANDLE remote, SLSESSION session) {
  ApiCall call("SLDestroyRemoteSession", {Num(remote), Num(session)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().DestroySession(remote, true, session); }));
}

SLBOOL SLAPI SLGetRemoteSessionOpt(SLHANDLE remote, SLSESSION session, int32_t option,
                                   void* data, uint32_t size) {
  // The record shows what the buffer held on entry, since callers may prefill it.
  ApiCall call("SLGetRemoteSessionOpt",
               {Num(remote), Num(session), Num(option),
                JsonValue::Hex(data, data ? (size < 4 ? size : 4) : 0), Num(size)});
  std::vector<uint8_t> written;
  const bool ok = call.Run([&] {
    return Lib().GetSessionOption(remote, true, session, option, data, size, &written);
  });
  if (ok) call.Output(JsonValue::Hex(written.data(), static_cast<uint32_t>(written.size())));
  return call.Result<SLBOOL>(ok);
}

SLBOOL SLAPI SLSetRemoteSessionOpt(SLHANDLE remote, SLSESSION session, int32_t option,
                                   const void* data, uint32_t size) {
  ApiCall call("SLSetRemoteSessionOpt", {Num(remote), Num(session), Num(option),
                                          OptionData(option, data, size), Num(size)});
  return call.Result<SLBOOL>(call.Run(
      [&] { return Lib().SetSessionOption(remote, true, session, option, data, size); }));
}

// --- Desktop sessions ----------------------------------------------------------------

SLBOOL SLAPI SLSetDesktopSessionPos(SLHANDLE remote, SLSESSION session, int32_t x, int32_t y,
                                    int32_t width, int32_t height) {
  ApiCall call("SLSetDesktopSessionPos",
               {Num(remote), Num(session), Num(x), Num(y), Num(width), Num(height)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().SetDesktopPos(remote, session, x, y, width, height); }));
}

SLBOOL SLAPI SLSetDesktopSessionVisible(SLHANDLE remote, SLSESSION session) {
  ApiCall call("SLSetDesktopSessionVisible", {Num(remote), Num(session)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().ShowDesktop(remote, session); }));
}

SLBOOL SLAPI SLGetDesktopSessionOriginSize(SLHANDLE remote, SLSESSION session, int32_t* width,
                                           int32_t* height) {
  ApiCall call("SLGetDesktopSessionOriginSize",
               {Num(remote), Num(session), JsonValue::Out(), JsonValue::Out()});
  const bool ok =
      call.Run([&] { return Lib().DesktopOriginSize(remote, session, width, height); });
  if (ok) {
    call.Output(Num(*width));
    call.Output(Num(*height));
  }
  return call.Result<SLBOOL>(ok);
}

SLBOOL SLAPI SLRemoteDesktopStartRecord(SLHANDLE remote, SLSESSION session, const char* path) {
  ApiCall call("SLRemoteDesktopStartRecord", {Num(remote), Num(session), Text(path)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().StartRecord(remote, session, path); }));
}

SLBOOL SLAPI SLRemoteDesktopStopRecord(SLHANDLE remote, SLSESSION session) {
  ApiCall call("SLRemoteDesktopStopRecord", {Num(remote), Num(session)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().StopRecord(remote, session); }));
}

SLBOOL SLAPI SLHideRemoteDesktopToolbarItem(SLHANDLE remote, SLSESSION session, int32_t item) {
  ApiCall call("SLHideRemoteDesktopToolbarItem", {Num(remote), Num(session), Num(item)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().HideToolbarItem(remote, session, item); }));
}

int32_t SLAPI SLGetRemoteDesktopDevList(SLHANDLE remote, SLSESSION session, int32_t kind,
                                        void* data, uint32_t size) {
  ApiCall call("SLGetRemoteDesktopDevList",
               {Num(remote), Num(session), Num(kind), JsonValue::Out(), Num(size)});
  int32_t count = -1;
  uint32_t written = 0;
  const bool ok = call.Run(
      [&] { return Lib().DeviceList(remote, session, kind, data, size, &count, &written); });
  if (ok && written) call.Output(JsonValue::Hex(data, written));
  return call.Result<int32_t>(ok ? count : -1);
}

SLBOOL SLAPI SLSendRemoteDesktopCommand(SLHANDLE remote, SLSESSION session, int32_t command,
                                        uint32_t parameter) {
  ApiCall call("SLSendRemoteDesktopCommand",
               {Num(remote), Num(session), Num(command), Num(parameter)});
  return call.Result<SLBOOL>(
      call.Run([&] { return Lib().SendCommand(remote, session, command, parameter); }));
}

SLBOOL SLAPI SLGetRemoteDesktopCurState(SLHANDLE remote, SLSESSION session, int32_t kind,
                                        uint32_t* value) {
  ApiCall call("SLGetRemoteDesktopCurState",
               {Num(remote), Num(session), Num(kind), JsonValue::Out()});
  const bool ok = call.Run([&] { return Lib().CurrentState(remote, session, kind, value); });
  if (ok) call.Output(Num(*value));
  return call.Result<SLBOOL>(ok);
}

SLBOOL SLAPI SLRemoteDesktopScreenShot(SLHANDLE remote, SLSESSION session, const char* path) {
  ApiCall call("SLRemoteDesktopScreenShot", {Num(remote), Num(session), Text(path)});
  return call.Result<SLBOOL>(call.Run([&] { return Lib().ScreenShot(remote, session, path); }));
}

}  // extern "C"
