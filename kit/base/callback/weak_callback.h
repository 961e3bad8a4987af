// Weak callbacks: closures that do nothing once the object they were bound to is gone.
//
// An object that hands out such closures derives from `SupportWeakCallback` (or owns a
// `WeakCallbackFlag` as its last member, so the flag goes first when the object is
// destroyed). `ToWeakCallback(f)` wraps `f`; calling the wrapper calls `f` only while the
// owner (or flag) lives. `WeakCallbackFlag::Cancel()` invalidates every closure bound so far
// without destroying anything, which is how a repeating task is stopped.
//
// The liveness test is thread-safe: a closure may be tested and called on any thread
// while the owner is destroyed on another. The test does not extend the owner's life: the
// token is not held while the function runs, so a closure that runs long on another thread
// cannot keep the owner's other closures passing their test after the owner has gone. What
// the closure touches must therefore be used on the owner's thread only (posting the
// closure to that thread is the normal use); work for another thread captures what it needs
// and reaches the owner only through closures posted back to the owner's thread.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace nbase {

template <typename F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<void> alive, F f) : alive_(std::move(alive)), f_(std::move(f)) {}

  // Calls the wrapped function when the owner lives at the moment of the call; otherwise
  // returns a default-constructed result.
  template <typename... Args>
  auto operator()(Args&&... args) const -> decltype(std::declval<const F&>()(std::forward<Args>(args)...)) {
    using Result = decltype(std::declval<const F&>()(std::forward<Args>(args)...));
    if (alive_.expired()) {
      if constexpr (std::is_void_v<Result>) return;
      else return Result{};
    }
    return f_(std::forward<Args>(args)...);
  }

  bool Expired() const { return alive_.expired(); }

 private:
  std::weak_ptr<void> alive_;
  F f_;
};

class SupportWeakCallback {
 public:
  SupportWeakCallback() : alive_(std::make_shared<char>(0)) {}
  virtual ~SupportWeakCallback() = default;
  SupportWeakCallback(const SupportWeakCallback&) : SupportWeakCallback() {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }

  template <typename F>
  WeakCallback<std::decay_t<F>> ToWeakCallback(F&& f) const {
    return WeakCallback<std::decay_t<F>>(alive_, std::forward<F>(f));
  }

  // A token that expires with this object (for callers that test liveness themselves).
  std::weak_ptr<void> GetWeakFlag() const { return alive_; }

 protected:
  // Expires every closure bound so far; later ones bind to a fresh token.
  void InvalidateWeakCallbacks() { alive_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<void> alive_;
};

// A stand-alone flag: member of an object whose closures must be cancellable, such as a
// slideshow's repeating task. Declare it as the last member.
class WeakCallbackFlag final : public SupportWeakCallback {
 public:
  // Call on the owner's thread.
  void Cancel() { InvalidateWeakCallbacks(); }
};

template <typename F>
WeakCallback<std::decay_t<F>> MakeWeakCallback(const SupportWeakCallback& owner, F&& f) {
  return owner.ToWeakCallback(std::forward<F>(f));
}

}  // namespace nbase
