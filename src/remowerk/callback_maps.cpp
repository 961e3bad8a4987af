#include "callback_maps.h"

namespace remowerk {

uint32_t& CallbackMapChanges() {
  static uint32_t changes = 0;
  return changes;
}

CallbackMap<uint32_t>& ClientCallbackMap() {
  static CallbackMap<uint32_t> map;
  return map;
}

CallbackMap<uint32_t>& RemoteCallbackMap() {
  static CallbackMap<uint32_t> map;
  return map;
}

CallbackMap<std::string>& ClientSessionCallbackMap() {
  static CallbackMap<std::string> map;
  return map;
}

CallbackMap<std::string>& RemoteSessionCallbackMap() {
  static CallbackMap<std::string> map;
  return map;
}

}  // namespace remowerk
