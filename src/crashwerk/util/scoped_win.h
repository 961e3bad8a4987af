// Owners of Win32 handles for the addons: move-only, released exactly once, and
// GetLastError is left as the failing call set it.
#ifndef CRASHWERK_UTIL_SCOPED_WIN_H_
#define CRASHWERK_UTIL_SCOPED_WIN_H_

#include <windows.h>

#include <utility>

namespace VodIdo {

// Traits: `Type`, `Invalid()` (the value a failed call returns) and `Close(value)`.
template <class Traits>
class UniqueAny {
 public:
  using T = typename Traits::Type;
  UniqueAny() = default;
  explicit UniqueAny(T value) : value_(value) {}
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueAny() { reset(); }

  T get() const { return value_; }
  bool valid() const { return value_ != Traits::Invalid(); }
  explicit operator bool() const { return valid(); }
  T release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(T value = Traits::Invalid()) {
    T old = std::exchange(value_, value);
    if (old != Traits::Invalid()) {
      DWORD error = GetLastError();
      Traits::Close(old);
      SetLastError(error);
    }
  }

 private:
  T value_ = Traits::Invalid();
};

struct FileTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct HandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct ViewTraits {
  using Type = const void*;
  static const void* Invalid() { return nullptr; }
  static void Close(const void* view) { UnmapViewOfFile(view); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};

// A handle whose failure value is INVALID_HANDLE_VALUE (files).
using UniqueFile = UniqueAny<FileTraits>;
// A handle whose failure value is null (mappings, threads, events).
using UniqueHandle = UniqueAny<HandleTraits>;
// A mapped view of a file.
using UniqueView = UniqueAny<ViewTraits>;
// An opened registry key.
using UniqueRegKey = UniqueAny<RegKeyTraits>;

}  // namespace VodIdo

#endif  // CRASHWERK_UTIL_SCOPED_WIN_H_
