// The stand-in's record of vendor calls, kept for tests (SLStubCallLog).
//
// Each entry is one JSON object text. JsonValue builds the pieces; CallLog stores the
// entries in call order under its own lock, so any thread may record or read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace slstub {

// One JSON value as text.
class JsonValue {
 public:
  static JsonValue Number(int64_t value);
  static JsonValue Number(double value);
  static JsonValue Text(const char* utf8);  // null gives JSON null
  static JsonValue Hex(const void* data, uint32_t size);  // {"hex": "..."}; null data: null
  static JsonValue Out();                                 // "out": written by the library
  static JsonValue Array(const std::vector<JsonValue>& items);

  const std::string& json() const { return json_; }

 private:
  explicit JsonValue(std::string json) : json_(std::move(json)) {}
  std::string json_;
};

class CallLog {
 public:
  static CallLog& Instance();

  void Add(std::string entry);
  // The whole log as a JSON array.
  std::string Json() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<std::string> entries_;
};

}  // namespace slstub
