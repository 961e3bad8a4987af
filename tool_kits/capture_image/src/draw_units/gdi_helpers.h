// Small GDI pieces the draw units share. UI thread only.
#pragma once

#include <windows.h>

#include "base/win/scoped_handle.h"

// A brush that leaves the inside of a figure unfilled. Null when GDI refuses.
inline nbase::win::ScopedGdiObject MakeHollowBrush() {
  LOGBRUSH hollow = {BS_HOLLOW, 0, 0};
  return nbase::win::ScopedGdiObject(::CreateBrushIndirect(&hollow));
}

// Sets a device context's background mode for its lifetime and restores the previous one.
class ScopedBackgroundMode {
 public:
  ScopedBackgroundMode(HDC dc, int mode) : dc_(dc), previous_(::SetBkMode(dc, mode)) {}
  ~ScopedBackgroundMode() {
    if (previous_) ::SetBkMode(dc_, previous_);
  }
  ScopedBackgroundMode(const ScopedBackgroundMode&) = delete;
  ScopedBackgroundMode& operator=(const ScopedBackgroundMode&) = delete;

 private:
  HDC dc_;
  int previous_;
};

// Saves a device context's state (clip region, selected objects, modes) for its lifetime
// and restores it.
class ScopedSavedDc {
 public:
  explicit ScopedSavedDc(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~ScopedSavedDc() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  ScopedSavedDc(const ScopedSavedDc&) = delete;
  ScopedSavedDc& operator=(const ScopedSavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};
