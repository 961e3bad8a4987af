// node_util::node_async_call: the bridge that carries work from any thread to the host's
// JavaScript thread. One process-wide instance at a time, created on the JavaScript thread
// of the environment that owns capture (capture_owner.h) and destroyed when that
// environment is torn down.
//
// A posted task waits in a TaskQueue; a Node-API thread-safe function wakes the JavaScript
// thread, which drains the queue (each wake-up drains everything queued; several wake-ups
// may find one another's tasks gone). The thread-safe function keeps the host's event loop
// alive only while the addon waits for something to deliver (KeepLoopAlive), so a host with
// nothing pending can end.
#pragma once

#include <napi.h>

#include "task_queue.h"

namespace node_util {

class node_async_call {
 public:
  using Task = TaskQueue::Task;

  // JavaScript thread of the owning environment, while there is no instance: builds the
  // bridge and makes it the instance. False when Node-API refuses the thread-safe function
  // (its error is then pending).
  static bool create(Napi::Env env);
  // Stops and releases the instance (JavaScript thread); later posts return -1. Tasks still
  // queued are destroyed unrun, while the instance still answers OnJavaScriptThread.
  static void destroy();
  // Any thread: 0 when queued and the wake-up requested, -1 when there is no bridge, it is
  // stopped (nothing queued) or the wake-up failed (queued for the next one).
  static int post(Task task);

  // JavaScript thread: counts the deliveries the addon waits for; while any is pending the
  // host's event loop stays alive.
  static void KeepLoopAlive(bool keep);
  // True on the thread that created the bridge, while it exists.
  static bool OnJavaScriptThread();
};

}  // namespace node_util
