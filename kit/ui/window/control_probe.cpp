#include "ui/window/control_probe.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ui/core/attribute_values.h"
#include "base/win/scoped_handle.h"
#include "ui/window/window.h"

namespace ui {
namespace {

const std::wstring& ProbeFolder() {
  static const std::wstring folder = [] {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"KIT_UI_PROBE_DIR", buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
  }();
  return folder;
}

std::string RectJson(const RECT& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::string WindowText(HWND hwnd) {
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  return ProbeString(buffer);
}

std::string ClassName(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetClassNameW(hwnd, buffer, 256);
  return ProbeString(buffer);
}

// False when the record is not in place: the temporary file failed, or a reader holds the
// old record open (the rename is refused).
bool WriteFileAtomically(HWND hwnd, const std::string& json) {
  wchar_t name[64];
  std::swprintf(name, 64, L"\\%lu.json", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)));
  std::wstring path = ProbeFolder() + name;
  std::wstring temp = path + L".tmp";
  {
    nbase::win::ScopedFileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), json.data(), static_cast<DWORD>(json.size()), &written, nullptr)) return false;
  }
  return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// How long a window's last record waits for readers to let go of the previous one.
constexpr ULONGLONG kGoneRecordPatienceMs = 5000;
constexpr DWORD kGoneRecordPauseMs = 10;

std::string ToolTipJson(const ToolTip& tip) {
  if (!tip.Handle()) return "null";  // no control with a tooltip was hovered yet
  return "{\"text\": " + ProbeString(tip.Text()) + ", \"shown\": " + ProbeBool(tip.IsShown()) +
         ", \"rect\": " + RectJson(tip.ScreenRect()) + "}";
}

}  // namespace

unsigned long long ProbeClockNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return (ticks.QuadPart - 116444736000000000ull) / 10000ull;
}

bool WriteControlProbe(const Window& window) {
  if (ProbeFolder().empty()) return true;
  HWND hwnd = window.GetHWND();
  if (!hwnd) return true;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  Rect root = window.RootArea().Offset(origin.x, origin.y);
  std::string json = "{\"hwnd\": " + std::to_string(reinterpret_cast<ULONG_PTR>(hwnd));
  json += ", \"class\": " + ClassName(hwnd);
  json += ", \"title\": " + WindowText(hwnd);
  json += ", \"alive\": true";
  json += ", \"enabled\": " + ProbeBool(IsWindowEnabled(hwnd) != FALSE);
  json += ", \"visible\": " + ProbeBool(IsWindowVisible(hwnd) != FALSE);
  json += ", \"iconic\": " + ProbeBool(IsIconic(hwnd) != FALSE);
  json += ", \"owner\": " + std::to_string(reinterpret_cast<ULONG_PTR>(GetWindow(hwnd, GW_OWNER)));
  json += ", \"pid\": " + std::to_string(GetCurrentProcessId());
  json += ", \"rect\": " + RectJson(wr);
  json += ", \"root\": " + RectJson(root.ToRECT());
  const Window::PaintStats& stats = window.paint_stats();
  json += ", \"paints\": " + std::to_string(stats.paints);
  json += ", \"last_paint_pixels\": " + std::to_string(stats.last_pixels);
  json += ", \"last_paint_us\": " + std::to_string(stats.last_microseconds);
  json += ", \"first_paint_us\": " + std::to_string(stats.first_microseconds);
  json += ", \"first_present_ms\": " + std::to_string(stats.first_present_unix_ms);
  json += ", \"tooltip\": " + ToolTipJson(window.tool_tip());
  json += ", \"controls\": [";
  std::vector<Control*> all;
  if (window.Root()) window.Root()->CollectControls(&all);
  bool first = true;
  for (Control* c : all) {
    if (c->Name().empty()) continue;
    ProbeFields fields;
    c->DescribeForProbe(&fields);
    if (!first) json += ", ";
    first = false;
    json += "{\"name\": " + ProbeString(c->Name());
    json += ", \"rect\": " + RectJson(c->Bounds().Offset(origin.x, origin.y).ToRECT());
    for (const auto& [key, value] : fields) json += ", \"" + key + "\": " + value;
    json += "}";
  }
  json += "]}\n";
  return WriteFileAtomically(hwnd, json);
}

void WriteGoneProbe(HWND hwnd, unsigned long long close_requested_ms) {
  if (ProbeFolder().empty()) return;
  std::string json = "{\"hwnd\": " + std::to_string(reinterpret_cast<ULONG_PTR>(hwnd)) +
                     ", \"class\": " + ClassName(hwnd) + ", \"alive\": false, \"pid\": " +
                     std::to_string(GetCurrentProcessId()) +
                     ", \"close_requested_ms\": " + std::to_string(close_requested_ms) +
                     ", \"gone_ms\": " + std::to_string(ProbeClockNow()) + ", \"controls\": []}\n";
  const ULONGLONG give_up = GetTickCount64() + kGoneRecordPatienceMs;
  while (!WriteFileAtomically(hwnd, json) && GetTickCount64() < give_up) Sleep(kGoneRecordPauseMs);
}

}  // namespace ui
