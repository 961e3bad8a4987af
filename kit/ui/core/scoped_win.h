// Move-only owners of the Win32 handles the kit creates (files, GDI objects, device
// contexts), so every exit path releases them. Any thread; an owner is used by one thread.
#pragma once

#include <windows.h>

#include <utility>

namespace ui {

template <typename T, typename Traits>
class ScopedWin {
 public:
  ScopedWin() = default;
  explicit ScopedWin(T value) : value_(value) {}
  ~ScopedWin() { reset(); }
  ScopedWin(const ScopedWin&) = delete;
  ScopedWin& operator=(const ScopedWin&) = delete;
  ScopedWin(ScopedWin&& other) noexcept : value_(other.release()) {}
  ScopedWin& operator=(ScopedWin&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  T get() const { return value_; }
  explicit operator bool() const { return Traits::IsValid(value_); }
  T release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(T value = Traits::Invalid()) {
    if (Traits::IsValid(value_)) {
      DWORD error = GetLastError();  // closing must not hide the caller's error
      Traits::Close(value_);
      SetLastError(error);
    }
    value_ = value;
  }

 private:
  T value_ = Traits::Invalid();
};

struct FileHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
template <typename G>
struct GdiObjectTraits {
  static G Invalid() { return nullptr; }
  static bool IsValid(G h) { return h != nullptr; }
  static void Close(G h) { DeleteObject(h); }
};
struct MemoryDcTraits {
  static HDC Invalid() { return nullptr; }
  static bool IsValid(HDC h) { return h != nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};
struct IconTraits {
  static HICON Invalid() { return nullptr; }
  static bool IsValid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { DestroyIcon(h); }
};

using ScopedHandle = ScopedWin<HANDLE, FileHandleTraits>;
using ScopedFont = ScopedWin<HFONT, GdiObjectTraits<HFONT>>;
using ScopedBitmap = ScopedWin<HBITMAP, GdiObjectTraits<HBITMAP>>;
using ScopedMemoryDc = ScopedWin<HDC, MemoryDcTraits>;
using ScopedIcon = ScopedWin<HICON, IconTraits>;

// Selects a GDI object into a DC for the lifetime of the object.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~ScopedSelect() {
    if (old_) SelectObject(dc_, old_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// GetDC/ReleaseDC pair.
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~ScopedWindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

}  // namespace ui
