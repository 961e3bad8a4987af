// The 42 functions of the remowerk module, in registration order (node_engine.cpp).
// Every one runs on the JavaScript thread.
#pragma once

#include <napi.h>

namespace remowerk {

// Client side (client_functions.cpp).
Napi::Value CreateClient(const Napi::CallbackInfo& info);
Napi::Value DestroyClient(const Napi::CallbackInfo& info);
Napi::Value OpenClientLog(const Napi::CallbackInfo& info);
Napi::Value SetClientCallback(const Napi::CallbackInfo& info);
Napi::Value ClientLoginWithOpenID(const Napi::CallbackInfo& info);
Napi::Value ClientLoginWithLicense(const Napi::CallbackInfo& info);
Napi::Value ClientLogout(const Napi::CallbackInfo& info);
Napi::Value ClientIsOnLoginned(const Napi::CallbackInfo& info);
Napi::Value GetClientAddress(const Napi::CallbackInfo& info);
Napi::Value CreateClientSession(const Napi::CallbackInfo& info);
Napi::Value DestroyClientSession(const Napi::CallbackInfo& info);
Napi::Value GetClientSessionName(const Napi::CallbackInfo& info);
Napi::Value GetClientSessionOpt(const Napi::CallbackInfo& info);
Napi::Value SetClientSessionOpt(const Napi::CallbackInfo& info);
Napi::Value ClientStartChat(const Napi::CallbackInfo& info);

// Remote side and desktop sessions (remote_functions.cpp, desktop_functions.cpp).
Napi::Value CreateRemote(const Napi::CallbackInfo& info);
Napi::Value DestroyRemote(const Napi::CallbackInfo& info);
Napi::Value OpenRemoteLog(const Napi::CallbackInfo& info);
Napi::Value SetRemoteCallback(const Napi::CallbackInfo& info);
Napi::Value CreateRemoteSession(const Napi::CallbackInfo& info);
Napi::Value CreateRemoteEmptySession(const Napi::CallbackInfo& info);
Napi::Value ConnectRemoteSession(const Napi::CallbackInfo& info);
Napi::Value DestroyRemoteSession(const Napi::CallbackInfo& info);
Napi::Value GetRemoteSessionOpt(const Napi::CallbackInfo& info);
Napi::Value SetRemoteSessionOpt(const Napi::CallbackInfo& info);
Napi::Value SetDesktopSessionPos(const Napi::CallbackInfo& info);
Napi::Value SetDesktopSessionVisible(const Napi::CallbackInfo& info);
Napi::Value GetDesktopSessionOriginSize(const Napi::CallbackInfo& info);
Napi::Value RemoteDesktopStartRecord(const Napi::CallbackInfo& info);
Napi::Value RemoteDesktopStopRecord(const Napi::CallbackInfo& info);
Napi::Value HideRemoteDesktopToolbarItem(const Napi::CallbackInfo& info);
Napi::Value GetRemoteDesktopDevList(const Napi::CallbackInfo& info);
Napi::Value SendRemoteDesktopCommand(const Napi::CallbackInfo& info);
Napi::Value GetRemoteDesktopCurState(const Napi::CallbackInfo& info);
Napi::Value RemoteDesktopScreenShot(const Napi::CallbackInfo& info);

// Errors, language and configuration (library_functions.cpp).
Napi::Value GetLastError(const Napi::CallbackInfo& info);
Napi::Value SetLastError(const Napi::CallbackInfo& info);
Napi::Value GetErrorDesc(const Napi::CallbackInfo& info);
Napi::Value SetGlobalConfig(const Napi::CallbackInfo& info);
Napi::Value SetLanguage(const Napi::CallbackInfo& info);

// initialize and uninitialize are in event_bridge.h.

}  // namespace remowerk
