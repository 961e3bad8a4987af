#include "call_log.h"

#include <cstdio>
#include <cstring>

namespace slstub {
namespace {

// What one kept entry costs beside its text: the string object, its heap block's header
// and its slot in the deque.
constexpr size_t kEntryOverhead = 64;

// The length of the longest start of `text` (`length` bytes) that holds at most `limit`
// bytes and ends on a whole UTF-8 character.
size_t WholeCharacters(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// `length` bytes of UTF-8 text as a JSON string.
std::string Quoted(const char* utf8, size_t length) {
  std::string json = "\"";
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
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
  return json;
}

}  // namespace

JsonValue JsonValue::Number(int64_t value) { return JsonValue(std::to_string(value)); }

JsonValue JsonValue::Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return JsonValue(text);
}

JsonValue JsonValue::Text(const char* utf8) {
  if (!utf8) return JsonValue("null");
  const size_t length = std::strlen(utf8);
  const size_t kept = WholeCharacters(utf8, length, kValueBytes);
  std::string json = Quoted(utf8, kept);
  if (kept == length) return JsonValue(std::move(json));
  return JsonValue("{\"text\":" + json + ",\"bytes\":" + std::to_string(length) + "}");
}

JsonValue JsonValue::Hex(const void* data, uint32_t size) {
  if (!data) return JsonValue("null");
  static const char kDigits[] = "0123456789abcdef";
  const uint32_t kept = size < kValueBytes ? size : kValueBytes;
  std::string json = "{\"hex\":\"";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (uint32_t i = 0; i < kept; ++i) {
    json += kDigits[bytes[i] >> 4];
    json += kDigits[bytes[i] & 15];
  }
  json += '"';
  if (kept < size) json += ",\"bytes\":" + std::to_string(size);
  json += '}';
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

size_t CallLog::Cost(const std::string& entry) { return entry.capacity() + kEntryOverhead; }

void CallLog::Add(std::string entry) {
  entry.shrink_to_fit();
  std::lock_guard<std::mutex> hold(lock_);
  cost_ += Cost(entry);
  entries_.push_back(std::move(entry));
  while (cost_ > kBudgetBytes && entries_.size() > 1) {
    cost_ -= Cost(entries_.front());
    entries_.pop_front();
  }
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
  entries_.shrink_to_fit();
  cost_ = 0;
}

}  // namespace slstub
