// frozen_floor.exe: the least a frozen screen can cost here, beside which the capture's is
// measured (bench/snapwerk_bench.sh). A plain GDI program: on "show" it grabs the virtual
// screen into a DIB section and shows it in a topmost popup that paints it with one BitBlt;
// on "hide" it destroys the popup and frees the grab. Commands come one per line through the
// named pipe given as its argument, as the capture's start reaches its UI thread as a task;
// the UI thread only pumps messages between them, as the capture's does.
//   frozen_floor.exe \\.\pipe\<name>     commands: show, hide, quit; each answered "ok"
#include <windows.h>

#include <string>

namespace {

constexpr UINT kShow = WM_APP + 1;
constexpr UINT kHide = WM_APP + 2;

struct Frozen {
  HBITMAP bitmap = nullptr;
  HDC memory = nullptr;
  HGDIOBJ old = nullptr;
  HWND window = nullptr;
  int width = 0;
  int height = 0;
} g_frozen;

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      BitBlt(dc, 0, 0, g_frozen.width, g_frozen.height, g_frozen.memory, 0, 0, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void Show() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  g_frozen.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  g_frozen.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = g_frozen.width;
  info.bmiHeader.biHeight = -g_frozen.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  g_frozen.bitmap = CreateDIBSection(display, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  g_frozen.memory = CreateCompatibleDC(display);
  g_frozen.old = SelectObject(g_frozen.memory, g_frozen.bitmap);
  BitBlt(g_frozen.memory, 0, 0, g_frozen.width, g_frozen.height, display, x, y, SRCCOPY | CAPTUREBLT);
  DeleteDC(display);
  g_frozen.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"FrozenFloor", L"frozen floor", WS_POPUP, x, y,
                                    g_frozen.width, g_frozen.height, nullptr, nullptr, GetModuleHandleW(nullptr),
                                    nullptr);
  ShowWindow(g_frozen.window, SW_SHOW);
  SetForegroundWindow(g_frozen.window);
}

void Hide() {
  if (g_frozen.window) DestroyWindow(g_frozen.window);
  if (g_frozen.memory) {
    SelectObject(g_frozen.memory, g_frozen.old);
    DeleteDC(g_frozen.memory);
  }
  if (g_frozen.bitmap) DeleteObject(g_frozen.bitmap);
  g_frozen = Frozen{};
}

struct Reader {
  std::wstring pipe;
  DWORD ui_thread;
};

// Reads the commands and hands each to the UI thread; answers once the UI thread took it.
DWORD WINAPI ReadCommands(void* param) {
  const Reader reader = *static_cast<Reader*>(param);
  HANDLE pipe = CreateNamedPipeW(reader.pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) ExitProcess(3);
  if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) ExitProcess(4);
  HANDLE taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::string line;
  char c = 0;
  DWORD read = 0;
  while (ReadFile(pipe, &c, 1, &read, nullptr) && read == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    const UINT command = line == "show" ? kShow : line == "hide" ? kHide : WM_QUIT;
    line.clear();
    PostThreadMessageW(reader.ui_thread, command, 0, reinterpret_cast<LPARAM>(taken));
    if (command == WM_QUIT) break;
    WaitForSingleObject(taken, INFINITE);
    DWORD written = 0;
    WriteFile(pipe, "ok\n", 3, &written, nullptr);
  }
  PostThreadMessageW(reader.ui_thread, WM_QUIT, 0, 0);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PopupProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"FrozenFloor";
  RegisterClassExW(&wc);
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the reader posts
  Reader reader{command_line, GetCurrentThreadId()};
  HANDLE thread = CreateThread(nullptr, 0, ReadCommands, &reader, 0, nullptr);
  if (!thread) return 2;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && (msg.message == kShow || msg.message == kHide)) {
      if (msg.message == kShow) Show();
      else Hide();
      SetEvent(reinterpret_cast<HANDLE>(msg.lParam));
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Hide();
  return 0;
}
