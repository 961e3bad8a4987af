// node_util::PostRelease: hands an object to a posted task, so that it is destroyed on the
// thread that runs the task (what a capture's callback references must be released on the
// JavaScript thread, whichever thread lets go of the callback last).
//
// From the post on, the task is the object's only owner. An owner kept by the poster until
// after the post would make the poster's thread the last one whenever the task ran first:
// the object would then die on the wrong thread. A refused post destroys the task, and the
// object with it, on the poster's thread before it returns.
//
// Any thread. Free of Node-API (unit-tested with the bridge's TaskQueue).
#pragma once

#include <memory>
#include <utility>

namespace node_util {

// `post` takes a copyable task (callable with no arguments) and returns the post's result,
// which PostRelease returns.
template <typename T, typename Post>
auto PostRelease(std::unique_ptr<T> object, Post&& post) {
  // Shared only because tasks must be copyable; the task's is the one owner.
  return post([owner = std::shared_ptr<T>(std::move(object))]() mutable { owner.reset(); });
}

}  // namespace node_util
