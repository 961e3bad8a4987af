// NoDestructor<T>: a process-wide object that is never destroyed.
//
// The library's singletons own threads. At process exit Windows has already ended those
// threads when the DLL's static destructors run, so a destructor that joins them would
// wait for ever; a library that was not uninitialised is simply left as it is.
#pragma once

#include <new>
#include <utility>

namespace slstub {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace slstub
