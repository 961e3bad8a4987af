// Paints a known pattern over the whole screen, so a capture's pixels can be checked: the
// pixel at screen (x, y) has red x % 256, green y % 256 and blue (x / 256) * 40 + (y / 256) * 7
// (mod 256). A plain full-screen popup, not topmost, so the capture window comes above it.
//   screen_pattern.exe <ready file>
// The ready file is written once the pattern has been painted; the program runs until it is
// ended.
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::wstring g_ready_file;
bool g_ready_written = false;

uint32_t PatternPixel(int x, int y) {
  const uint32_t r = static_cast<uint32_t>(x) & 0xFF;
  const uint32_t g = static_cast<uint32_t>(y) & 0xFF;
  const uint32_t b = static_cast<uint32_t>((x / 256) * 40 + (y / 256) * 7) & 0xFF;
  return (r << 16) | (g << 8) | b;  // a DIB pixel: 0x00RRGGBB
}

void PaintPattern(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const int w = client.right;
  const int h = client.bottom;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = PatternPixel(origin.x + x, origin.y + y);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPattern(hwnd, dc);
      EndPaint(hwnd, &ps);
      if (!g_ready_written) {
        g_ready_written = true;
        // A moment for the pixels to reach the X screen before anyone grabs it.
        SetTimer(hwnd, 1, 300, nullptr);
      }
      return 0;
    }
    case WM_TIMER: {
      KillTimer(hwnd, 1);
      HANDLE file = CreateFileW(g_ready_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  g_ready_file = argv[1];
  LocalFree(argv);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ScreenPattern";
  RegisterClassExW(&wc);
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"ScreenPattern", L"screen pattern", WS_POPUP, x, y, w, h, nullptr,
                              nullptr, instance, nullptr);
  if (!hwnd) return 3;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
