// The stand-in's record of vendor calls, kept for tests (SLStubCallLog).
//
// Each entry is one JSON object text. JsonValue builds the pieces; CallLog stores the
// entries in call order under its own lock, so any thread may record or read.
//
// The record is bounded, so that a long run measures the caller's memory, not the
// record's: a text or data argument keeps its first kValueBytes bytes (with its full
// length), and the log keeps the newest entries that fit in kBudgetBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace slstub {

// One JSON value as text.
class JsonValue {
 public:
  // How much of one text or data argument the record keeps.
  static constexpr uint32_t kValueBytes = 4096;

  static JsonValue Number(int64_t value);
  static JsonValue Number(double value);
  // null gives JSON null; a text longer than kValueBytes gives {"text": its first bytes
  // (whole characters), "bytes": its length}.
  static JsonValue Text(const char* utf8);
  // {"hex": "..."}, with "bytes": size when only the first kValueBytes bytes are kept;
  // null data gives null.
  static JsonValue Hex(const void* data, uint32_t size);
  static JsonValue Out();  // "out": written by the library
  static JsonValue Array(const std::vector<JsonValue>& items);

  const std::string& json() const { return json_; }

 private:
  explicit JsonValue(std::string json) : json_(std::move(json)) {}
  std::string json_;
};

class CallLog {
 public:
  // What the kept entries may cost in all, counting each entry's own bookkeeping too.
  static constexpr size_t kBudgetBytes = 1 << 20;

  static CallLog& Instance();

  // Adds an entry, dropping the oldest ones beyond the budget.
  void Add(std::string entry);
  // The kept entries as a JSON array, oldest first.
  std::string Json() const;
  void Clear();

 private:
  static size_t Cost(const std::string& entry);

  mutable std::mutex lock_;
  std::deque<std::string> entries_;
  size_t cost_ = 0;
};

}  // namespace slstub
