// The four maps from a client, remote or session to the JavaScript function that
// receives its events. Each entry owns one persistent reference to its function.
//
// Entries are put, erased and looked up on the JavaScript thread of the environment that
// owns the bridge (bridge_owner.h) only, always under NodeLocker (which also guards the
// event queue). A put makes the reference before it takes the lock; references are
// released outside the lock.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <map>
#include <string>

#include "bridge_owner.h"
#include "node_locker.h"

namespace remowerk {

// Counts every change of any callback map (JavaScript thread only), so that a lookup made
// earlier on the JavaScript thread can tell whether it still holds.
uint32_t& CallbackMapChanges();

template <class Key>
class CallbackMap {
 public:
  // Stores `function` under `key`, releasing the function stored there before.
  // Returns false (and changes nothing) when `env` does not own the bridge or no
  // reference could be made.
  bool Put(napi_env env, const Key& key, napi_value function) {
    if (!OwnsBridge(env)) return false;
    napi_ref reference = nullptr;
    if (napi_create_reference(env, function, 1, &reference) != napi_ok) return false;
    napi_ref replaced = nullptr;
    {
      NodeLock hold(TheNodeLocker());
      napi_ref& slot = entries_[key];
      replaced = slot;
      slot = reference;
      ++CallbackMapChanges();
    }
    if (replaced) napi_delete_reference(env, replaced);
    return true;
  }

  // Removes the entry of `key`, if any, and releases its function. An environment that
  // does not own the bridge has no entries here and changes nothing.
  void Erase(napi_env env, const Key& key) {
    if (!OwnsBridge(env)) return;
    napi_ref removed = nullptr;
    {
      NodeLock hold(TheNodeLocker());
      auto it = entries_.find(key);
      if (it == entries_.end()) return;
      removed = it->second;
      entries_.erase(it);
      ++CallbackMapChanges();
    }
    napi_delete_reference(env, removed);
  }

  // The reference stored under `key`, or null. Valid until the entry is replaced or
  // erased, which only the JavaScript thread does.
  napi_ref Find(const Key& key) const {
    NodeLock hold(TheNodeLocker());
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
  }

  // Releases every function (the owning environment is going away).
  void Clear(napi_env env) {
    std::map<Key, napi_ref> removed;
    {
      NodeLock hold(TheNodeLocker());
      removed.swap(entries_);
      ++CallbackMapChanges();
    }
    for (auto& entry : removed) napi_delete_reference(env, entry.second);
  }

  size_t size() const {
    NodeLock hold(TheNodeLocker());
    return entries_.size();
  }

 private:
  std::map<Key, napi_ref> entries_;
};

// Keyed by client handle, remote handle, and SessionKey of handle and session.
CallbackMap<uint32_t>& ClientCallbackMap();
CallbackMap<uint32_t>& RemoteCallbackMap();
CallbackMap<std::string>& ClientSessionCallbackMap();
CallbackMap<std::string>& RemoteSessionCallbackMap();

}  // namespace remowerk
