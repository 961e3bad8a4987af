#include "handle_text.h"

#include <cstdio>

namespace remowerk {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

uint32_t HandleFromText(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size() && IsBlank(utf8[i])) ++i;
  bool negative = false;
  if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-')) {
    negative = utf8[i] == '-';
    ++i;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(utf8[i] - '0');
    if (value > UINT32_MAX) overflow = true, value = UINT32_MAX;
  }
  if (overflow) return UINT32_MAX;
  const uint32_t handle = static_cast<uint32_t>(value);
  return negative ? 0u - handle : handle;
}

std::string HandleToText(uint32_t handle) { return std::to_string(handle); }

std::string SessionKey(uint32_t handle, uint32_t session) {
  char key[24];
  std::snprintf(key, sizeof key, "%x_%x", static_cast<unsigned>(handle),
                static_cast<unsigned>(session));
  return key;
}

}  // namespace remowerk
