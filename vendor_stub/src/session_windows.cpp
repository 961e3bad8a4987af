#include "session_windows.h"

#include <pthread.h>

#include <set>

namespace slstub {
namespace {

constexpr wchar_t kWindowClass[] = L"SLDesktopSessionWindow";
constexpr UINT kCreateRequest = WM_APP + 1;
constexpr UINT kDestroyRequest = WM_APP + 2;

struct CreateRequest {
  std::wstring caption;
  HWND window = nullptr;
  HANDLE done = nullptr;
};

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    wchar_t caption[260] = {};
    GetWindowTextW(window, caption, 260);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, caption, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterSessionClass() {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = SessionWindowProc;
  window_class.hInstance = ThisModule();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void WaitPumpingSentMessages(HANDLE handle) {
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woke != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

SessionWindows::~SessionWindows() { Stop(); }

bool SessionWindows::Start() {
  if (thread_.joinable()) return true;
  if (!RegisterSessionClass()) return false;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return false;
  thread_ = std::thread([this, ready] { Run(ready); });
  WaitPumpingSentMessages(ready);
  CloseHandle(ready);
  return thread_id_ != 0;
}

void SessionWindows::Stop() {
  if (!thread_.joinable()) return;
  PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    // The window thread may send to windows of this thread while it ends.
    WaitPumpingSentMessages(pthread_gethandle(thread_.native_handle()));
    thread_.join();
  }
  thread_id_ = 0;
}

HWND SessionWindows::Create(const std::wstring& caption) {
  if (!thread_id_) return nullptr;
  CreateRequest request;
  request.caption = caption;
  request.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!request.done) return nullptr;
  // The window thread answers every request it has taken, also while quitting.
  if (PostThreadMessageW(thread_id_, kCreateRequest, 0, reinterpret_cast<LPARAM>(&request))) {
    WaitPumpingSentMessages(request.done);
  }
  CloseHandle(request.done);
  return request.window;
}

void SessionWindows::Destroy(HWND window) {
  if (thread_id_ && window) {
    PostThreadMessageW(thread_id_, kDestroyRequest, reinterpret_cast<WPARAM>(window), 0);
  }
}

void SessionWindows::Run(HANDLE ready) {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  thread_id_ = GetCurrentThreadId();
  SetEvent(ready);
  // Session windows may become children of other threads' windows, so the thread keeps
  // its own list instead of enumerating its top-level windows.
  std::set<HWND> windows;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!message.hwnd && message.message == kCreateRequest) {
      auto* request = reinterpret_cast<CreateRequest*>(message.lParam);
      request->window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY, kWindowClass,
                                        request->caption.c_str(), WS_POPUP | WS_CLIPCHILDREN,
                                        0, 0, 640, 360, nullptr, nullptr, ThisModule(), nullptr);
      if (request->window) windows.insert(request->window);
      SetEvent(request->done);
      continue;
    }
    if (!message.hwnd && message.message == kDestroyRequest) {
      HWND window = reinterpret_cast<HWND>(message.wParam);
      if (windows.erase(window)) DestroyWindow(window);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Requests still queued are answered so that no creator waits for ever.
  while (PeekMessageW(&message, nullptr, kCreateRequest, kCreateRequest, PM_REMOVE)) {
    if (!message.hwnd) SetEvent(reinterpret_cast<CreateRequest*>(message.lParam)->done);
  }
  for (HWND window : windows) DestroyWindow(window);
}

}  // namespace slstub
