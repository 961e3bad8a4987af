// Desktop sessions of a remote: position, visibility inside a window of the caller,
// origin size, recording, toolbar, devices, commands, state and screenshots.
#include <windows.h>

#include <cstring>

#include "arg_reader.h"
#include "module_functions.h"
#include "slsdk.h"
#include "window_parenting.h"

namespace remowerk {
namespace {

// Reads the arguments (handle, session) shared by every desktop function.
bool ReadSession(ArgReader& args, SLHANDLE* remote, uint32_t* session) {
  return args.Handle(0, remote) && args.Uint32(1, session);
}

uint32_t ReadU32(const BufferArg& buffer) {
  uint32_t value;
  std::memcpy(&value, buffer.data, sizeof value);
  return value;
}

using SessionFileCall = SLBOOL(SLAPI*)(SLHANDLE, SLSESSION, const char*);

// (remote, session, file path) in, the vendor's answer out: recording and screenshots.
Napi::Value CallWithSessionFile(const Napi::CallbackInfo& info, SessionFileCall call) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  std::string path;
  if (!args.CountIs(3) || !ReadSession(args, &remote, &session) || !args.Text(2, &path)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), call(remote, session, path.c_str()));
}

}  // namespace

Napi::Value SetDesktopSessionPos(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  int32_t x, y, width, height;
  if (!args.CountIs(6) || !ReadSession(args, &remote, &session) || !args.Int32(2, &x) ||
      !args.Int32(3, &y) || !args.Int32(4, &width) || !args.Int32(5, &height)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLSetDesktopSessionPos(remote, session, x, y, width, height));
}

Napi::Value SetDesktopSessionVisible(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  BufferArg parent_buffer;
  if (!args.CountIs(3) || !ReadSession(args, &remote, &session) ||
      !args.Buffer(2, &parent_buffer)) {
    return Napi::Value();
  }
  if (parent_buffer.length < 4) return Refused(args);
  HWND parent = WindowFromBits(ReadU32(parent_buffer));
  // Null would restyle every top-level window of the desktop.
  if (!parent || !IsWindow(parent)) return Refused(args);

  ClipChildStyles(parent);
  uint32_t session_window = 0;
  if (SLGetRemoteSessionOpt(remote, session, SL_OPT_SESSION_WINDOW, &session_window,
                            sizeof session_window)) {
    AdoptSessionWindow(WindowFromBits(session_window), parent);
  }
  return BoolResult(info.Env(), SLSetDesktopSessionVisible(remote, session));
}

Napi::Value GetDesktopSessionOriginSize(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  if (!args.CountIs(2) || !ReadSession(args, &remote, &session)) return Napi::Value();
  int32_t first = 0, second = 0;
  SLGetDesktopSessionOriginSize(remote, session, &first, &second);
  Napi::Array size = Napi::Array::New(info.Env(), 2);
  size.Set(0u, Napi::Number::New(info.Env(), first));
  size.Set(1u, Napi::Number::New(info.Env(), second));
  return size;
}

Napi::Value RemoteDesktopStartRecord(const Napi::CallbackInfo& info) {
  return CallWithSessionFile(info, SLRemoteDesktopStartRecord);
}

Napi::Value RemoteDesktopStopRecord(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  if (!args.CountIs(2) || !ReadSession(args, &remote, &session)) return Napi::Value();
  SLRemoteDesktopStopRecord(remote, session);
  return Napi::Value();
}

Napi::Value HideRemoteDesktopToolbarItem(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  int32_t item;
  if (!args.CountIs(3) || !ReadSession(args, &remote, &session) || !args.Int32(2, &item)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLHideRemoteDesktopToolbarItem(remote, session, item));
}

Napi::Value GetRemoteDesktopDevList(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session, size;
  int32_t kind;
  BufferArg buffer;
  if (!args.CountIs(5) || !ReadSession(args, &remote, &session) || !args.Int32(2, &kind) ||
      !args.Buffer(3, &buffer) || !args.Uint32(4, &size)) {
    return Napi::Value();
  }
  if (buffer.length < size) return Refused(args);
  return IntResult(info.Env(), SLGetRemoteDesktopDevList(remote, session, kind, buffer.data, size));
}

Napi::Value SendRemoteDesktopCommand(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session, parameter;
  int32_t command;
  if (!args.CountIs(4) || !ReadSession(args, &remote, &session) || !args.Int32(2, &command) ||
      !args.Uint32(3, &parameter)) {
    return Napi::Value();
  }
  return BoolResult(info.Env(), SLSendRemoteDesktopCommand(remote, session, command, parameter));
}

Napi::Value GetRemoteDesktopCurState(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  SLHANDLE remote;
  uint32_t session;
  int32_t kind;
  BufferArg buffer;
  if (!args.CountIs(4) || !ReadSession(args, &remote, &session) || !args.Int32(2, &kind) ||
      !args.Buffer(3, &buffer)) {
    return Napi::Value();
  }
  if (buffer.length < 4) return Refused(args);
  uint32_t state = 0;
  const SLBOOL read = SLGetRemoteDesktopCurState(remote, session, kind, &state);
  std::memcpy(buffer.data, &state, sizeof state);  // also when the vendor failed
  return BoolResult(info.Env(), read);
}

Napi::Value RemoteDesktopScreenShot(const Napi::CallbackInfo& info) {
  return CallWithSessionFile(info, SLRemoteDesktopScreenShot);
}

}  // namespace remowerk
