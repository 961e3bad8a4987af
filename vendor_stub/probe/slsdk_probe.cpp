// slsdk_probe.node: test-only addon that reaches the slsdk stand-in's test control
// (slsdk_stub_control.h) from JavaScript, and owns plain windows on a thread of its own
// for tests that need a parent window with children.
//
// All functions run on the JavaScript thread; the window thread only creates, destroys
// and pumps its windows.
#include <windows.h>

#include <napi.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "slsdk_stub_control.h"

namespace {

// --- Windows owned by the probe's own thread -------------------------------------------

constexpr UINT kCreateRequest = WM_APP + 1;
constexpr UINT kDestroyRequest = WM_APP + 2;

struct CreateRequest {
  int children = 0;
  HWND window = nullptr;
  HANDLE done = nullptr;
};

class WindowThread {
 public:
  static WindowThread& Instance() {
    static WindowThread thread;
    return thread;
  }

  HWND Create(int children) {
    if (!Start()) return nullptr;
    CreateRequest request;
    request.children = children;
    request.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (PostThreadMessageW(thread_id_, kCreateRequest, 0, reinterpret_cast<LPARAM>(&request))) {
      WaitForSingleObject(request.done, INFINITE);
    }
    CloseHandle(request.done);
    return request.window;
  }

  void Destroy(HWND window) {
    if (!Start()) return;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (PostThreadMessageW(thread_id_, kDestroyRequest, reinterpret_cast<WPARAM>(window),
                           reinterpret_cast<LPARAM>(done))) {
      WaitForSingleObject(done, INFINITE);
    }
    CloseHandle(done);
  }

 private:
  bool Start() {
    if (thread_id_) return true;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([this, ready] { Run(ready); }).detach();  // lives as long as the process
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    return thread_id_ != 0;
  }

  void Run(HANDLE ready) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"SLProbeWindow";
    RegisterClassExW(&window_class);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    thread_id_ = GetCurrentThreadId();
    SetEvent(ready);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (!message.hwnd && message.message == kCreateRequest) {
        auto* request = reinterpret_cast<CreateRequest*>(message.lParam);
        request->window = CreateWindowExW(0, L"SLProbeWindow", L"probe parent",
                                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
        for (int i = 0; request->window && i < request->children; ++i) {
          CreateWindowExW(0, L"SLProbeWindow", L"probe child", WS_CHILD | WS_VISIBLE, 10 * i,
                          10 * i, 50, 50, request->window, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
        }
        SetEvent(request->done);
        continue;
      }
      if (!message.hwnd && message.message == kDestroyRequest) {
        DestroyWindow(reinterpret_cast<HWND>(message.wParam));
        SetEvent(reinterpret_cast<HANDLE>(message.lParam));
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  DWORD thread_id_ = 0;
};

// A window handle as the client passes it: a 4-byte Buffer, little-endian.
Napi::Value WindowBuffer(Napi::Env env, HWND window) {
  const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  return Napi::Buffer<uint8_t>::Copy(env, reinterpret_cast<const uint8_t*>(&value), 4);
}

HWND WindowArg(const Napi::Value& value) {
  uint32_t handle = 0;
  if (value.IsBuffer()) {
    auto buffer = value.As<Napi::Buffer<uint8_t>>();
    if (buffer.Length() >= 4) std::memcpy(&handle, buffer.Data(), 4);
  } else if (value.IsNumber()) {
    handle = value.As<Napi::Number>().Uint32Value();
  }
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

double Number(const Napi::Object& object, const char* name, double fallback = 0) {
  Napi::Value value = object.Get(name);
  return value.IsNumber() ? value.As<Napi::Number>().DoubleValue() : fallback;
}

bool Flag(const Napi::Object& object, const char* name) {
  Napi::Value value = object.Get(name);
  return value.IsBoolean() && value.As<Napi::Boolean>().Value();
}

// --- Functions ------------------------------------------------------------------------

Napi::Value CallLog(const Napi::CallbackInfo& info) {
  const uint32_t length = SLStubCallLog(nullptr, 0);
  std::string json(length + 1, '\0');
  SLStubCallLog(&json[0], length + 1);
  json.resize(length);
  return Napi::String::New(info.Env(), json);
}

Napi::Value ClearCallLog(const Napi::CallbackInfo&) {
  SLStubClearCallLog();
  return Napi::Value();
}

// failCalls(name, error, count)
Napi::Value FailCalls(const Napi::CallbackInfo& info) {
  const std::string name = info[0].As<Napi::String>().Utf8Value();
  SLStubFailCalls(name.c_str(), info[1].As<Napi::Number>().Int32Value(),
                  info[2].As<Napi::Number>().Uint32Value());
  return Napi::Value();
}

Napi::Value SetNextHandle(const Napi::CallbackInfo& info) {
  SLStubSetNextHandle(info[0].As<Napi::Number>().Uint32Value());
  return Napi::Value();
}

Napi::Value SetNextSession(const Napi::CallbackInfo& info) {
  SLStubSetNextSession(info[0].As<Napi::Number>().Uint32Value());
  return Napi::Value();
}

Napi::Value SetEventDelay(const Napi::CallbackInfo& info) {
  SLStubSetEventDelay(info[0].As<Napi::Number>().Uint32Value());
  return Napi::Value();
}

// fire({target, handle, session, threads, perThread, rate, timestamp, serialize, wait,
//       data (Buffer, string or null), toldLength}) -> run number (0 when refused)
Napi::Value Fire(const Napi::CallbackInfo& info) {
  Napi::Object options = info[0].As<Napi::Object>();
  SLStubFiring firing = {};
  firing.target = static_cast<int32_t>(Number(options, "target"));
  firing.handle = static_cast<uint32_t>(Number(options, "handle"));
  firing.session = static_cast<uint32_t>(Number(options, "session"));
  firing.threads = static_cast<uint32_t>(Number(options, "threads", 1));
  firing.per_thread = static_cast<uint32_t>(Number(options, "perThread", 1));
  firing.rate = static_cast<uint32_t>(Number(options, "rate"));
  firing.told_length = static_cast<uint32_t>(Number(options, "toldLength"));
  if (Flag(options, "timestamp")) firing.flags |= SL_STUB_FIRE_TIMESTAMP;
  if (Flag(options, "serialize")) firing.flags |= SL_STUB_FIRE_SERIALIZE;
  if (Flag(options, "wait")) firing.flags |= SL_STUB_FIRE_WAIT;
  // data: a Buffer or string sent with every event; null for a null data address.
  std::string data;
  Napi::Value data_value = options.Get("data");
  if (data_value.IsBuffer()) {
    auto buffer = data_value.As<Napi::Buffer<uint8_t>>();
    data.assign(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
    firing.flags |= SL_STUB_FIRE_FIXED_DATA;
  } else if (data_value.IsString()) {
    data = data_value.As<Napi::String>().Utf8Value();
    firing.flags |= SL_STUB_FIRE_FIXED_DATA;
  } else if (data_value.IsNull()) {
    firing.flags |= SL_STUB_FIRE_FIXED_DATA | SL_STUB_FIRE_NULL_DATA;
  }
  firing.data = data.data();
  firing.length = static_cast<uint32_t>(data.size());
  return Napi::Number::New(info.Env(), SLStubFire(&firing));
}

// waitFiring() waits for every run; waitFiring(ms) waits at most ms and returns whether
// every run has finished.
Napi::Value WaitFiring(const Napi::CallbackInfo& info) {
  if (info.Length() > 0 && info[0].IsNumber()) {
    return Napi::Boolean::New(info.Env(),
                              SLStubWaitFiringFor(info[0].As<Napi::Number>().Uint32Value()) != 0);
  }
  SLStubWaitFiring();
  return Napi::Value();
}

// takeFiredOrder() -> [{run, thread, n}] of the serialised runs since the last take
Napi::Value TakeFiredOrder(const Napi::CallbackInfo& info) {
  const uint32_t count = SLStubTakeFiredOrder(nullptr, 0);
  std::vector<uint32_t> order(count + 1);
  SLStubTakeFiredOrder(order.data(), count);
  Napi::Array result = Napi::Array::New(info.Env(), count);
  for (uint32_t i = 0; i < count; ++i) {
    Napi::Object entry = Napi::Object::New(info.Env());
    entry.Set("run", order[i] >> 24);
    entry.Set("thread", (order[i] >> 18) & 0x3F);
    entry.Set("n", order[i] & 0x3FFFF);
    result.Set(i, entry);
  }
  return result;
}

Napi::Value Now(const Napi::CallbackInfo& info) {
  return Napi::Number::New(info.Env(), SLStubNowMicroseconds());
}

// createWindow(children) -> 4-byte Buffer with a new top-level window's handle
Napi::Value CreateWindowWithChildren(const Napi::CallbackInfo& info) {
  const int children = info.Length() > 0 ? info[0].As<Napi::Number>().Int32Value() : 0;
  return WindowBuffer(info.Env(), WindowThread::Instance().Create(children));
}

Napi::Value DestroyWindowOf(const Napi::CallbackInfo& info) {
  WindowThread::Instance().Destroy(WindowArg(info[0]));
  return Napi::Value();
}

// windowInfo(window) -> {exists, style, parent, visible, text, children: [handles]}
Napi::Value WindowInfo(const Napi::CallbackInfo& info) {
  HWND window = WindowArg(info[0]);
  Napi::Object result = Napi::Object::New(info.Env());
  const bool exists = window && IsWindow(window);
  result.Set("exists", exists);
  if (!exists) return result;
  result.Set("style", static_cast<double>(static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE))));
  // The window tree's parent (GetParent would name the owner of a popup).
  HWND parent = GetAncestor(window, GA_PARENT);
  if (parent == GetDesktopWindow()) parent = nullptr;
  result.Set("parent", static_cast<double>(reinterpret_cast<uintptr_t>(parent)));
  result.Set("visible", IsWindowVisible(window) != FALSE);
  wchar_t text[260] = {};
  GetWindowTextW(window, text, 260);
  result.Set("text", Napi::String::New(info.Env(), reinterpret_cast<const char16_t*>(text)));
  Napi::Array children = Napi::Array::New(info.Env());
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.Set(children.Length(),
                 static_cast<double>(reinterpret_cast<uintptr_t>(child)));
  }
  result.Set("children", children);
  return result;
}

// heapInUse() -> {bytes, blocks}: what the process's heaps hand out at this moment, summed
// over every heap (the C runtimes' malloc included). Unlike the working set it drops
// again when memory is freed, so it shows a leak of a few bytes per event.
Napi::Value HeapInUse(const Napi::CallbackInfo& info) {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  double bytes = 0;
  double blocks = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        bytes += entry.cbData;
        blocks += 1;
      }
    }
    HeapUnlock(heap);
  }
  Napi::Object result = Napi::Object::New(info.Env());
  result.Set("bytes", bytes);
  result.Set("blocks", blocks);
  return result;
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  exports.Set("callLog", Napi::Function::New(env, CallLog));
  exports.Set("clearCallLog", Napi::Function::New(env, ClearCallLog));
  exports.Set("failCalls", Napi::Function::New(env, FailCalls));
  exports.Set("setNextHandle", Napi::Function::New(env, SetNextHandle));
  exports.Set("setNextSession", Napi::Function::New(env, SetNextSession));
  exports.Set("setEventDelay", Napi::Function::New(env, SetEventDelay));
  exports.Set("fire", Napi::Function::New(env, Fire));
  exports.Set("waitFiring", Napi::Function::New(env, WaitFiring));
  exports.Set("takeFiredOrder", Napi::Function::New(env, TakeFiredOrder));
  exports.Set("now", Napi::Function::New(env, Now));
  exports.Set("createWindow", Napi::Function::New(env, CreateWindowWithChildren));
  exports.Set("destroyWindow", Napi::Function::New(env, DestroyWindowOf));
  exports.Set("windowInfo", Napi::Function::New(env, WindowInfo));
  exports.Set("heapInUse", Napi::Function::New(env, HeapInUse));
  return exports;
}

}  // namespace

NODE_API_MODULE(slsdk_probe, Init)
