#include "settle_capture_scale.h"

#include <windows.h>

#include "base/win/scoped_handle.h"
#include "base/win/windows_version.h"
#include "ui/core/dpi_settings.h"

namespace {

using GetAwarenessFunction = HRESULT(WINAPI*)(HANDLE process, int* awareness);
using IsAwareFunction = BOOL(WINAPI*)();

// The two entry points, looked up once per process.
struct AwarenessEntries {
  GetAwarenessFunction get_awareness = nullptr;
  IsAwareFunction is_aware = nullptr;
};

const AwarenessEntries& Entries() {
  static const AwarenessEntries entries = [] {
    AwarenessEntries found;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      found.get_awareness =
          reinterpret_cast<GetAwarenessFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "GetProcessDpiAwarenessInternal")));
      found.is_aware = reinterpret_cast<IsAwareFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "IsProcessDPIAware")));
    }
    return found;
  }();
  return entries;
}

int AppliedDpi() {
  nbase::win::ScopedRegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"CONTROL PANEL\\DESKTOP\\WINDOWMETRICS", 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS) {
    return 96;
  }
  DWORD value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), L"AppliedDPI", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || static_cast<int>(value) < 1) {
    return 96;
  }
  return static_cast<int>(value);
}

}  // namespace

int ScaleForAppliedDpi(int applied_dpi) { return applied_dpi < 1 ? 100 : applied_dpi * 100 / 96; }

int SettleCaptureScale() {
  if (ui::DpiSettings::IsAdaptionOn()) return CaptureScale();
  if (nbase::IsWindowsAtLeast(6, 0)) {
    const AwarenessEntries& entries = Entries();
    if (entries.get_awareness) {
      int awareness = 0;
      if (SUCCEEDED(entries.get_awareness(GetCurrentProcess(), &awareness))) ui::DpiSettings::SetAdaptionOn(awareness != 0);
    } else if (entries.is_aware) {
      ui::DpiSettings::SetAdaptionOn(entries.is_aware() == 1);
    }
  }
  if (!ui::DpiSettings::IsAdaptionOn()) SetCaptureScale(ScaleForAppliedDpi(AppliedDpi()));
  return CaptureScale();
}
