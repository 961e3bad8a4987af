// capture_probe.node: what the capture tests look at from the JavaScript side.
//   clipboard()          { formats: [numbers], bitmap: { width, height, pixels: Buffer of
//                          0xRRGGBB words, top-down } | null, dropFiles: Buffer | null,
//                          files: [paths through DragQueryFileW] }
//   setClipboardText(s)  the clipboard holds only the text s (a marker that a capture that
//                        must not touch the clipboard leaves in place)
//   clipboardText()      the clipboard's Unicode text, or null
//   window(cls)          { rect: [l, t, r, b], visible, enabled, foreground } of the first
//                        top-level window of class cls (any process), or null; foreground:
//                        the window is the one that takes the keyboard's input
//   dialog()             the same for the first visible dialog box (class "#32770"), or null
//   dialogCount()        this process's dialog boxes, shown or hidden
//   ansiCodePage()       GetACP()
//   screen(l, t, w, h)   { width, height, pixels } of the screen's w x h pixels from (l, t),
//                        as the clipboard's bitmap (what the X screen shows under Xvfb)
//   refuseAlignedMemory(on)  while on, every _aligned_malloc of snapwerk.node returns null
//                        (its blur filter's work memory: a blur stroke cannot be rebuilt);
//                        true when the addon's import was found
//   emulateUnaware(dpi)  snapwerk.node as Windows treats a process that is not DPI-aware at
//                        `dpi` (96 x scale / 100): the user's AppliedDPI is `dpi`, the
//                        process reports itself unaware, and the screen's metrics and the
//                        monitors' rectangles come scaled down to dpi 96 (rounded as the
//                        system rounds); the display modes and the screen's own pixels stay
//                        device pixels. Wine reports every process as aware and scales
//                        nothing. Call it before the first capture of the process (the addon
//                        asks once whether the process is aware); 96 gives scale 100. True
//                        when the addon's imports were found.
//   dialogText()         the texts of the static controls of the first visible dialog box,
//                        joined by "\n", or null
//   watchClipboardOwner()  from now on snapwerk.node's SetClipboardData records the
//                        clipboard's owner at the moment it is called; true when found
//   clipboardOwnerSeen() that owner (a window handle as a number, 0 for none), or null
//                        before any SetClipboardData
//   holdClipboard(on)    opens the clipboard (no owner window) and keeps it open until
//                        called with false, as another program may; true when it could
//   holdImageWrites(on)  while on, every image file that snapwerk.node writes through GDI+
//                        waits before it starts (a slow disk; at most a minute), and goes on
//                        when called with false; true when the import was found
#include <windows.h>

#include <shellapi.h>

#include <node_api.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring WideArg(napi_env env, napi_value value) {
  size_t length = 0;
  napi_get_value_string_utf16(env, value, nullptr, 0, &length);
  std::u16string text(length + 1, u'\0');
  napi_get_value_string_utf16(env, value, &text[0], text.size(), &length);
  text.resize(length);
  return std::wstring(text.begin(), text.end());
}

napi_value WideValue(napi_env env, const std::wstring& text) {
  napi_value value = nullptr;
  napi_create_string_utf16(env, reinterpret_cast<const char16_t*>(text.data()), text.size(), &value);
  return value;
}

napi_value Int(napi_env env, int64_t v) {
  napi_value value = nullptr;
  napi_create_int64(env, v, &value);
  return value;
}

napi_value Null(napi_env env) {
  napi_value value = nullptr;
  napi_get_null(env, &value);
  return value;
}

napi_value Bytes(napi_env env, const void* data, size_t size) {
  napi_value buffer = nullptr;
  void* copy = nullptr;
  napi_create_buffer_copy(env, size, data, &copy, &buffer);
  return buffer;
}

napi_value BitmapValue(napi_env env, HBITMAP bitmap) {
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return Null(env);
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(header.bmiHeader);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  napi_value object = nullptr;
  napi_create_object(env, &object);
  napi_set_named_property(env, object, "width", Int(env, info.bmWidth));
  napi_set_named_property(env, object, "height", Int(env, info.bmHeight));
  napi_set_named_property(env, object, "pixels", Bytes(env, pixels.data(), pixels.size() * 4));
  return object;
}

bool OpenClipboardPatiently() {
  for (int i = 0; i < 50; ++i) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(20);
  }
  return false;
}

napi_value Clipboard(napi_env env, napi_callback_info) {
  napi_value result = nullptr;
  napi_create_object(env, &result);
  if (!OpenClipboardPatiently()) return Null(env);
  napi_value formats = nullptr;
  napi_create_array(env, &formats);
  uint32_t n = 0;
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
    napi_set_element(env, formats, n++, Int(env, format));
  }
  napi_set_named_property(env, result, "formats", formats);
  HANDLE bitmap = GetClipboardData(CF_BITMAP);
  napi_set_named_property(env, result, "bitmap", bitmap ? BitmapValue(env, static_cast<HBITMAP>(bitmap)) : Null(env));
  napi_value files = nullptr;
  napi_create_array(env, &files);
  HANDLE drop = GetClipboardData(CF_HDROP);
  if (drop) {
    const SIZE_T size = GlobalSize(drop);
    void* data = GlobalLock(drop);
    napi_set_named_property(env, result, "dropFiles", data ? Bytes(env, data, size) : Null(env));
    if (data) GlobalUnlock(drop);
    const UINT count = DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      wchar_t path[1024] = {};
      DragQueryFileW(static_cast<HDROP>(drop), i, path, 1024);
      napi_set_element(env, files, i, WideValue(env, path));
    }
  } else {
    napi_set_named_property(env, result, "dropFiles", Null(env));
  }
  napi_set_named_property(env, result, "files", files);
  CloseClipboard();
  return result;
}

napi_value SetClipboardText(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argv[1] = {};
  napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  const std::wstring text = WideArg(env, argv[0]);
  if (!OpenClipboardPatiently()) return Null(env);
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (block) {
    memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
  return nullptr;
}

napi_value ClipboardText(napi_env env, napi_callback_info) {
  if (!OpenClipboardPatiently()) return Null(env);
  napi_value result = Null(env);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      result = WideValue(env, text);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

napi_value WindowValue(napi_env env, HWND hwnd) {
  if (!hwnd) return Null(env);
  RECT r{};
  GetWindowRect(hwnd, &r);
  napi_value object = nullptr;
  napi_create_object(env, &object);
  napi_value rect = nullptr;
  napi_create_array_with_length(env, 4, &rect);
  const LONG parts[] = {r.left, r.top, r.right, r.bottom};
  for (uint32_t i = 0; i < 4; ++i) napi_set_element(env, rect, i, Int(env, parts[i]));
  napi_set_named_property(env, object, "rect", rect);
  napi_value flag = nullptr;
  napi_get_boolean(env, IsWindowVisible(hwnd) != FALSE, &flag);
  napi_set_named_property(env, object, "visible", flag);
  napi_get_boolean(env, IsWindowEnabled(hwnd) != FALSE, &flag);
  napi_set_named_property(env, object, "enabled", flag);
  napi_get_boolean(env, GetForegroundWindow() == hwnd, &flag);
  napi_set_named_property(env, object, "foreground", flag);
  return object;
}

napi_value Window(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argv[1] = {};
  napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  return WindowValue(env, FindWindowW(WideArg(env, argv[0]).c_str(), nullptr));
}

BOOL CALLBACK FindVisibleDialog(HWND hwnd, LPARAM found) {
  wchar_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

napi_value Dialog(napi_env env, napi_callback_info) {
  HWND found = nullptr;
  EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return WindowValue(env, found);
}

napi_value AnsiCodePage(napi_env env, napi_callback_info) { return Int(env, GetACP()); }

napi_value Screen(napi_env env, napi_callback_info info) {
  size_t argc = 4;
  napi_value argv[4] = {};
  napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  int32_t area[4] = {};
  for (size_t i = 0; i < 4; ++i) napi_get_value_int32(env, argv[i], &area[i]);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, area[2], area[3]);
  napi_value result = Null(env);
  if (memory && bitmap) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, area[2], area[3], screen, area[0], area[1], SRCCOPY);
    SelectObject(memory, previous);
    result = BitmapValue(env, bitmap);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return result;
}

// Counts this process's dialog boxes, shown or hidden (a closed save dialog stays, hidden,
// until its thread has let go of it).
BOOL CALLBACK CountOwnDialog(HWND hwnd, LPARAM count) {
  wchar_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && wcscmp(name, L"#32770") == 0) ++*reinterpret_cast<int64_t*>(count);
  return TRUE;
}

napi_value DialogCount(napi_env env, napi_callback_info) {
  int64_t count = 0;
  EnumWindows(CountOwnDialog, reinterpret_cast<LPARAM>(&count));
  return Int(env, count);
}


// The import slot of `function` in `module`'s import table, or null.
void** ImportSlot(HMODULE module, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress) return nullptr;
  for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

// An import of snapwerk.node that the probe can point elsewhere and back.
class AddonImport {
 public:
  explicit AddonImport(const char* function) : function_(function) {}
  // Points the import at `replacement` (null: back at the original); false when the addon
  // or its import is not found.
  bool Point(void* replacement) {
    HMODULE addon = GetModuleHandleW(L"snapwerk.node");
    void** slot = addon ? ImportSlot(addon, function_) : nullptr;
    if (!slot) return false;
    if (!original_) original_ = *slot;
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = replacement ? replacement : original_;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
  }
  template <class Function>
  Function original() const { return reinterpret_cast<Function>(original_); }

 private:
  const char* function_;
  void* original_ = nullptr;
};

napi_value Bool(napi_env env, bool v) {
  napi_value value = nullptr;
  napi_get_boolean(env, v, &value);
  return value;
}

bool BoolArg(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argv[1] = {};
  napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  bool on = false;
  napi_get_value_bool(env, argv[0], &on);
  return on;
}

AddonImport g_aligned_malloc("_aligned_malloc");

void* RefusedAlignedMalloc(size_t, size_t) { return nullptr; }

napi_value RefuseAlignedMemory(napi_env env, napi_callback_info info) {
  const bool on = BoolArg(env, info);
  return Bool(env, g_aligned_malloc.Point(on ? reinterpret_cast<void*>(&RefusedAlignedMalloc) : nullptr));
}

// A process that is not DPI-aware, at g_dpi.
int g_dpi = 96;
AddonImport g_get_proc_address("GetProcAddress");
AddonImport g_get_system_metrics("GetSystemMetrics");
AddonImport g_get_monitor_info("GetMonitorInfoW");

int Unscaled(int device) { return MulDiv(device, 96, g_dpi); }

HRESULT WINAPI UnawareProcess(HANDLE, int* awareness) {
  *awareness = 0;  // PROCESS_DPI_UNAWARE
  return S_OK;
}

BOOL WINAPI NotAware() { return FALSE; }

template <class Function>
FARPROC AsFarProc(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

FARPROC WINAPI UnawareGetProcAddress(HMODULE module, LPCSTR name) {
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name))) {
    if (strcmp(name, "GetProcessDpiAwarenessInternal") == 0) return AsFarProc(&UnawareProcess);
    if (strcmp(name, "IsProcessDPIAware") == 0) return AsFarProc(&NotAware);
  }
  return g_get_proc_address.original<decltype(&GetProcAddress)>()(module, name);
}

int WINAPI UnawareGetSystemMetrics(int index) {
  const int value = g_get_system_metrics.original<decltype(&GetSystemMetrics)>()(index);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
      return Unscaled(value);
    default:
      return value;
  }
}

RECT UnscaledRect(const RECT& r) {
  return RECT{Unscaled(r.left), Unscaled(r.top), Unscaled(r.right), Unscaled(r.bottom)};
}

BOOL WINAPI UnawareGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  if (!g_get_monitor_info.original<decltype(&GetMonitorInfoW)>()(monitor, info)) return FALSE;
  info->rcMonitor = UnscaledRect(info->rcMonitor);
  info->rcWork = UnscaledRect(info->rcWork);
  return TRUE;
}

bool SetAppliedDpi(int dpi) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = static_cast<DWORD>(dpi);
  const bool set = RegSetValueExW(key, L"AppliedDPI", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

napi_value EmulateUnaware(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argv[1] = {};
  napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  int32_t dpi = 96;
  napi_get_value_int32(env, argv[0], &dpi);
  g_dpi = dpi > 0 ? dpi : 96;
  const bool done = SetAppliedDpi(g_dpi) &&
                    g_get_proc_address.Point(reinterpret_cast<void*>(&UnawareGetProcAddress)) &&
                    g_get_system_metrics.Point(reinterpret_cast<void*>(&UnawareGetSystemMetrics)) &&
                    g_get_monitor_info.Point(reinterpret_cast<void*>(&UnawareGetMonitorInfo));
  return Bool(env, done);
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM texts) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (_wcsicmp(name, L"Static") != 0) return TRUE;
  wchar_t text[512] = {};
  if (GetWindowTextW(child, text, 512) > 0) {
    auto* joined = reinterpret_cast<std::wstring*>(texts);
    if (!joined->empty()) *joined += L'\n';
    *joined += text;
  }
  return TRUE;
}

napi_value DialogText(napi_env env, napi_callback_info) {
  HWND found = nullptr;
  EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  if (!found) return Null(env);
  std::wstring texts;
  EnumChildWindows(found, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
  return WideValue(env, texts);
}

AddonImport g_set_clipboard_data("SetClipboardData");
bool g_owner_seen = false;
HWND g_owner = nullptr;

HANDLE WINAPI WatchedSetClipboardData(UINT format, HANDLE data) {
  g_owner = GetClipboardOwner();
  g_owner_seen = true;
  return g_set_clipboard_data.original<decltype(&SetClipboardData)>()(format, data);
}

napi_value WatchClipboardOwner(napi_env env, napi_callback_info) {
  g_owner_seen = false;
  return Bool(env, g_set_clipboard_data.Point(reinterpret_cast<void*>(&WatchedSetClipboardData)));
}

napi_value ClipboardOwnerSeen(napi_env env, napi_callback_info) {
  return g_owner_seen ? Int(env, static_cast<int64_t>(reinterpret_cast<intptr_t>(g_owner))) : Null(env);
}

napi_value HoldClipboard(napi_env env, napi_callback_info info) {
  if (!BoolArg(env, info)) return Bool(env, CloseClipboard() != FALSE);
  return Bool(env, OpenClipboardPatiently());
}

// GdipSaveImageToFile, whose pointer types the probe does not need to know.
using SaveImageToFile = int(WINAPI*)(void* image, const wchar_t* file, const void* encoder, const void* parameters);
AddonImport g_save_image("GdipSaveImageToFile");
HANDLE g_writes_go = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // manual reset, set: no hold

int WINAPI HeldSaveImageToFile(void* image, const wchar_t* file, const void* encoder, const void* parameters) {
  WaitForSingleObject(g_writes_go, 60000);
  return g_save_image.original<SaveImageToFile>()(image, file, encoder, parameters);
}

napi_value HoldImageWrites(napi_env env, napi_callback_info info) {
  const bool on = BoolArg(env, info);
  if (on) ResetEvent(g_writes_go);
  else SetEvent(g_writes_go);
  return Bool(env, g_save_image.Point(reinterpret_cast<void*>(&HeldSaveImageToFile)));
}

napi_value Init(napi_env env, napi_value exports) {
  const struct {
    const char* name;
    napi_callback callback;
  } functions[] = {{"clipboard", Clipboard}, {"setClipboardText", SetClipboardText},
                   {"clipboardText", ClipboardText}, {"window", Window},
                   {"dialog", Dialog}, {"dialogCount", DialogCount}, {"ansiCodePage", AnsiCodePage},
                   {"screen", Screen}, {"refuseAlignedMemory", RefuseAlignedMemory},
                   {"emulateUnaware", EmulateUnaware}, {"dialogText", DialogText},
                   {"watchClipboardOwner", WatchClipboardOwner}, {"clipboardOwnerSeen", ClipboardOwnerSeen},
                   {"holdClipboard", HoldClipboard}, {"holdImageWrites", HoldImageWrites}};
  for (const auto& f : functions) {
    napi_value fn = nullptr;
    napi_create_function(env, f.name, NAPI_AUTO_LENGTH, f.callback, nullptr, &fn);
    napi_set_named_property(env, exports, f.name, fn);
  }
  return exports;
}

}  // namespace

NAPI_MODULE(capture_probe, Init)
