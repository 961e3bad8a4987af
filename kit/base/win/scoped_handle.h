// Move-only owners for Win32 resources: kernel handles, files, registry keys, modules,
// GDI objects, find handles and the like.
//
// `UniqueAny<Traits>` owns one value of `Traits::Type` and releases it with
// `Traits::Close` when it goes out of scope or is reset. `Traits::Invalid()` is the
// value that means "nothing owned". Releasing never changes the thread's last error
// code, so code may close a handle between a failing call and its GetLastError().
//
// Any thread may use an owner; one owner must not be used by two threads at once.
#pragma once

#include <windows.h>

#include <utility>

namespace nbase {
namespace win {

template <typename Traits>
class UniqueAny {
 public:
  using Type = typename Traits::Type;

  UniqueAny() noexcept : value_(Traits::Invalid()) {}
  explicit UniqueAny(Type value) noexcept : value_(value) {}
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { reset(); }

  Type get() const noexcept { return value_; }
  bool is_valid() const noexcept { return value_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return is_valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  // Closes what is owned (keeping the last error code) and takes `value`.
  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, value);
    if (old != Traits::Invalid()) {
      DWORD saved = ::GetLastError();
      Traits::Close(old);
      ::SetLastError(saved);
    }
  }

  // For out-parameters: closes what is owned and returns the slot to fill.
  Type* put() noexcept {
    reset();
    return &value_;
  }

 private:
  Type value_;
};

namespace traits {
struct Handle {  // CreateEvent, CreateMutex, OpenProcess, CreateThread: null on failure
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};
struct FileHandle {  // CreateFile, CreateToolhelp32Snapshot: INVALID_HANDLE_VALUE on failure
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};
struct FindHandle {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};
struct RegKey {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::RegCloseKey(h); }
};
struct Module {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::FreeLibrary(h); }
};
struct GdiObject {  // pens, brushes, fonts, bitmaps, regions
  using Type = HGDIOBJ;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};
struct Bitmap {
  using Type = HBITMAP;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};
struct Font {
  using Type = HFONT;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};
struct MemoryDc {  // CreateCompatibleDC
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteDC(h); }
};
struct Icon {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyIcon(h); }
};
struct GlobalMemory {  // GlobalAlloc
  using Type = HGLOBAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::GlobalFree(h); }
};
struct LocalMemory {  // LocalAlloc, FormatMessage buffers, CommandLineToArgvW
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::LocalFree(h); }
};
struct Window {  // CreateWindowEx; closed on the thread that made it. A window that its owner
                 // took along when it was destroyed is left alone.
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) {
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
};
}  // namespace traits

using ScopedHandle = UniqueAny<traits::Handle>;
using ScopedFileHandle = UniqueAny<traits::FileHandle>;
using ScopedFindHandle = UniqueAny<traits::FindHandle>;
using ScopedRegKey = UniqueAny<traits::RegKey>;
using ScopedModule = UniqueAny<traits::Module>;
using ScopedGdiObject = UniqueAny<traits::GdiObject>;
using ScopedBitmap = UniqueAny<traits::Bitmap>;
using ScopedFont = UniqueAny<traits::Font>;
using ScopedMemoryDc = UniqueAny<traits::MemoryDc>;
using ScopedIcon = UniqueAny<traits::Icon>;
using ScopedGlobal = UniqueAny<traits::GlobalMemory>;
using ScopedLocal = UniqueAny<traits::LocalMemory>;
using ScopedWindow = UniqueAny<traits::Window>;

// Selects a GDI object into a device context and selects the previous one back.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    if (dc_ && previous_) ::SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// GetDC/ReleaseDC pair for a window (or the screen with a null window).
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedWindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace win
}  // namespace nbase
