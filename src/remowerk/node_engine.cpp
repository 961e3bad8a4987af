// The remowerk module: JavaScript functions over the vendor's remote-desktop library
// (slsdk), registered with the host when the addon is loaded.
#include <windows.h>

#include <napi.h>

#include <cstring>
#include <exception>

#include "event_bridge.h"
#include "module_functions.h"

namespace remowerk {
namespace {

using ModuleFunction = Napi::Value (*)(const Napi::CallbackInfo&);

// No C++ exception may reach the host: one that escapes a function (only running out of
// memory can raise one) becomes a JavaScript Error.
template <ModuleFunction Function>
Napi::Value Guarded(const Napi::CallbackInfo& info) {
  try {
    return Function(info);
  } catch (const std::exception& error) {
    Napi::Error::New(info.Env(), error.what()).ThrowAsJavaScriptException();
  } catch (...) {
    Napi::Error::New(info.Env(), "remowerk: internal error").ThrowAsJavaScriptException();
  }
  return Napi::Value();
}

struct FunctionEntry {
  const char* name;
  Napi::Function::Callback callback;
};

// In the order in which the client has always found them on the module.
const FunctionEntry kFunctions[] = {
    {"createClient", Guarded<CreateClient>},
    {"destroyClient", Guarded<DestroyClient>},
    {"openClientLog", Guarded<OpenClientLog>},
    {"setClientCallback", Guarded<SetClientCallback>},
    {"clientLoginWithOpenID", Guarded<ClientLoginWithOpenID>},
    {"clientLoginWithLicense", Guarded<ClientLoginWithLicense>},
    {"clientLogout", Guarded<ClientLogout>},
    {"clientIsOnLoginned", Guarded<ClientIsOnLoginned>},
    {"getClientAddress", Guarded<GetClientAddress>},
    {"createClientSession", Guarded<CreateClientSession>},
    {"destroyClientSession", Guarded<DestroyClientSession>},
    {"getClientSessionName", Guarded<GetClientSessionName>},
    {"getClientSessionOpt", Guarded<GetClientSessionOpt>},
    {"setClientSessionOpt", Guarded<SetClientSessionOpt>},
    {"clientStartChat", Guarded<ClientStartChat>},
    {"createRemote", Guarded<CreateRemote>},
    {"destroyRemote", Guarded<DestroyRemote>},
    {"openRemoteLog", Guarded<OpenRemoteLog>},
    {"setRemoteCallback", Guarded<SetRemoteCallback>},
    {"createRemoteSession", Guarded<CreateRemoteSession>},
    {"createRemoteEmptySession", Guarded<CreateRemoteEmptySession>},
    {"connectRemoteSession", Guarded<ConnectRemoteSession>},
    {"destroyRemoteSession", Guarded<DestroyRemoteSession>},
    {"getRemoteSessionOpt", Guarded<GetRemoteSessionOpt>},
    {"setRemoteSessionOpt", Guarded<SetRemoteSessionOpt>},
    {"setDesktopSessionPos", Guarded<SetDesktopSessionPos>},
    {"setDesktopSessionVisible", Guarded<SetDesktopSessionVisible>},
    {"getDesktopSessionOriginSize", Guarded<GetDesktopSessionOriginSize>},
    {"remoteDesktopStartRecord", Guarded<RemoteDesktopStartRecord>},
    {"remoteDesktopStopRecord", Guarded<RemoteDesktopStopRecord>},
    {"hideRemoteDesktopToolbarItem", Guarded<HideRemoteDesktopToolbarItem>},
    {"getRemoteDesktopDevList", Guarded<GetRemoteDesktopDevList>},
    {"sendRemoteDesktopCommand", Guarded<SendRemoteDesktopCommand>},
    {"getRemoteDesktopCurState", Guarded<GetRemoteDesktopCurState>},
    {"remoteDesktopScreenShot", Guarded<RemoteDesktopScreenShot>},
    {"initialize", Guarded<Initialize>},
    {"uninitialize", Guarded<Uninitialize>},
    {"getLastError", Guarded<GetLastError>},
    {"setLastError", Guarded<SetLastError>},
    {"getErrorDesc", Guarded<GetErrorDesc>},
    {"setGlobalConfig", Guarded<SetGlobalConfig>},
    {"setLanguage", Guarded<SetLanguage>},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == 42, "the module has 42 functions");

// Written straight to the process's standard output, byte for byte: the host writes to
// the same handle through its own runtime, and a C runtime in text mode would turn "\n"
// into "\r\n". A host without standard output (a window program) gets nothing.
void PrintLine(const char* line) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(output, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

}  // namespace

Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
  PrintLine("init begin.\n");
  for (const FunctionEntry& entry : kFunctions) {
    exports.Set(entry.name, Napi::Function::New(env, entry.callback, entry.name));
  }
  PrintLine("init end.\n");
  return exports;
}

}  // namespace remowerk

namespace {
Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
  return remowerk::InitModule(env, exports);
}
}  // namespace

NODE_API_MODULE(remowerk, InitModule)
