#include "api_call.h"

#include <map>
#include <mutex>

namespace slstub {
namespace {

thread_local int32_t g_last_error = 0;

struct Injection {
  int32_t error;
  uint32_t remaining;
};
std::mutex g_injection_lock;
std::map<std::string, Injection>& Injections() {
  static std::map<std::string, Injection> injections;
  return injections;
}

bool TakeInjectedFailure(const char* function, int32_t* error) {
  std::lock_guard<std::mutex> hold(g_injection_lock);
  auto& injections = Injections();
  auto it = injections.find(function);
  if (it == injections.end()) return false;
  *error = it->second.error;
  if (--it->second.remaining == 0) injections.erase(it);
  return true;
}

}  // namespace

int32_t LastError() { return g_last_error; }
void SetLastError(int32_t code) { g_last_error = code; }

void InjectFailure(const std::string& function, int32_t error, uint32_t count) {
  std::lock_guard<std::mutex> hold(g_injection_lock);
  if (count == 0) {
    Injections().erase(function);
  } else {
    Injections()[function] = Injection{error, count};
  }
}

ApiCall::ApiCall(const char* function, std::initializer_list<JsonValue> args)
    : function_(function), args_(args) {
  injected_ = TakeInjectedFailure(function, &error_);
}

void ApiCall::Record(const JsonValue& result) noexcept {
  try {
    std::string entry = "{\"fn\":\"";
    entry += function_;
    entry += "\",\"args\":" + JsonValue::Array(args_).json();
    if (!outputs_.empty()) entry += ",\"out\":" + JsonValue::Array(outputs_).json();
    entry += ",\"ret\":" + result.json();
    entry += ",\"error\":" + std::to_string(error_);
    if (injected_) entry += ",\"injected\":true";
    entry += "}";
    CallLog::Instance().Add(std::move(entry));
  } catch (...) {
    // The record is for tests only; a call never fails because of it.
  }
}

}  // namespace slstub
