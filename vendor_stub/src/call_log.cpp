#include "call_log.h"

#include <cstdio>

namespace slstub {

JsonValue JsonValue::Number(int64_t value) { return JsonValue(std::to_string(value)); }

JsonValue JsonValue::Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return JsonValue(text);
}

JsonValue JsonValue::Text(const char* utf8) {
  if (!utf8) return JsonValue("null");
  std::string json = "\"";
  for (const char* p = utf8; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          json += escaped;
        } else {
          json += static_cast<char>(c);  // UTF-8 bytes pass through
        }
    }
  }
  json += '"';
  return JsonValue(std::move(json));
}

JsonValue JsonValue::Hex(const void* data, uint32_t size) {
  if (!data) return JsonValue("null");
  static const char kDigits[] = "0123456789abcdef";
  std::string json = "{\"hex\":\"";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (uint32_t i = 0; i < size; ++i) {
    json += kDigits[bytes[i] >> 4];
    json += kDigits[bytes[i] & 15];
  }
  json += "\"}";
  return JsonValue(std::move(json));
}

JsonValue JsonValue::Out() { return JsonValue("\"out\""); }

JsonValue JsonValue::Array(const std::vector<JsonValue>& items) {
  std::string json = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) json += ',';
    json += items[i].json();
  }
  json += ']';
  return JsonValue(std::move(json));
}

CallLog& CallLog::Instance() {
  static CallLog log;
  return log;
}

void CallLog::Add(std::string entry) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.push_back(std::move(entry));
}

std::string CallLog::Json() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::string json = "[";
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i) json += ",\n";
    json += entries_[i];
  }
  json += "]";
  return json;
}

void CallLog::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

}  // namespace slstub
