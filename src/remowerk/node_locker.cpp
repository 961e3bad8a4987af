#include "node_locker.h"

namespace remowerk {

NodeLocker& TheNodeLocker() {
  static NodeLocker locker;
  return locker;
}

}  // namespace remowerk
