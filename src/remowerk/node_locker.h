// NodeLocker: the one lock of the remote-desktop bridge. It guards the event queue and
// the four callback maps, and nothing else. Vendor threads take it only to append an
// event; the JavaScript thread takes it around map updates and around taking events.
// It is never held while JavaScript runs or while a vendor function is called.
#pragma once

#include <windows.h>

namespace remowerk {

class NodeLocker {
 public:
  NodeLocker() { InitializeCriticalSection(&section_); }
  virtual ~NodeLocker() { DeleteCriticalSection(&section_); }
  NodeLocker(const NodeLocker&) = delete;
  NodeLocker& operator=(const NodeLocker&) = delete;

  // Re-entrant for the thread that holds it.
  void Lock() { EnterCriticalSection(&section_); }
  void Unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

// Holds a NodeLocker for one scope.
class NodeLock {
 public:
  explicit NodeLock(NodeLocker& locker) : locker_(locker) { locker_.Lock(); }
  ~NodeLock() { locker_.Unlock(); }
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

 private:
  NodeLocker& locker_;
};

// The process-wide instance, ready when the module is loaded.
NodeLocker& TheNodeLocker();

}  // namespace remowerk
