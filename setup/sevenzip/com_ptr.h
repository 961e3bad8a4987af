// Owning pointer to a COM object (one reference per non-empty ComPtr), and the
// interlocked reference count that our own COM objects share.
//
// Any thread may use a ComPtr it owns; the pointer itself is not synchronised.
#pragma once

#include <windows.h>

#include <new>
#include <utility>

namespace SevenZip {
namespace intl {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own on `object` (may be null).
  explicit ComPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For out-parameters that hand over a reference: releases the current object first.
  T** Receive() {
    Reset();
    return &object_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  // Hands the reference to the caller (e.g. to an engine out-parameter).
  T* Detach() { return std::exchange(object_, nullptr); }

  void Reset() {
    if (T* old = std::exchange(object_, nullptr)) old->Release();
  }

 private:
  T* object_ = nullptr;
};

// Creates one of our COM objects; the creator holds the first reference. Empty when
// memory runs out.
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// The reference count of our COM objects: starts at 0, changed with interlocked
// operations so that the engine's threads may add and drop references concurrently.
class RefCount {
 public:
  ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  ULONG Drop() { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

 private:
  LONG volatile count_ = 0;
};

}  // namespace intl
}  // namespace SevenZip

// AddRef/Release of a class that owns a RefCount `ref_count_` and is deleted on the
// last Release.
#define SEVENZIP_REFCOUNTED_METHODS                                     \
  STDMETHOD_(ULONG, AddRef)() noexcept override { return ref_count_.Add(); } \
  STDMETHOD_(ULONG, Release)() noexcept override {                      \
    const ULONG left = ref_count_.Drop();                               \
    if (left == 0) delete this;                                         \
    return left;                                                        \
  }
