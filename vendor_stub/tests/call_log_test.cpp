// Invariant: the stand-in's call log stays within its budget however large the newest entry
// is (it drops as many old entries as it takes, oldest first, keeping the order of the rest),
// and a long text argument is cut on a whole UTF-8 character, never inside one.
#include <gtest/gtest.h>

#include <string>

#include "call_log.h"

namespace slstub {
namespace {

TEST(CallLog, ALargeEntryDropsAsManyOldOnesAsTheBudgetNeeds) {
  // Fault: at most one old entry dropped per new one: a large entry leaves the log over its
  // budget, and the log grows without bound.
  CallLog log;
  const std::string small(400, 's');
  for (int i = 0; i < 2000; ++i) log.Add("\"" + std::to_string(i) + small + "\"");
  const std::string large = "\"" + std::string(600 * 1024, 'L') + "\"";
  log.Add(large);
  const std::string json = log.Json();
  EXPECT_LE(json.size(), CallLog::kBudgetBytes);
  EXPECT_EQ(json.compare(json.size() - large.size() - 1, large.size(), large), 0) << "the newest entry kept last";
  // The oldest entries went first: the first one kept follows the last one dropped.
  const size_t first = std::stoul(json.substr(2));
  EXPECT_NE(json.find("\"" + std::to_string(first + 1) + "s"), std::string::npos);
  EXPECT_GT(first, 0u);

  // One entry larger than the whole budget is kept alone.
  log.Add("\"" + std::string(CallLog::kBudgetBytes, 'X') + "\"");
  EXPECT_EQ(log.Json().size(), CallLog::kBudgetBytes + 4);
}

TEST(JsonValue, ALongTextIsCutOnAWholeCharacter) {
  // Fault: the cut at kValueBytes made inside a multi-byte character: the record holds a
  // broken UTF-8 sequence (invalid JSON text for the test that reads it).
  struct Case {
    const char* what;
    size_t ascii;           // ASCII bytes before the character
    const char* character;  // UTF-8
    size_t kept;            // bytes of the text kept
  } const cases[] = {
      {"2 bytes across the limit", JsonValue::kValueBytes - 1, "\xC3\xA9", JsonValue::kValueBytes - 1},
      {"3 bytes, one inside", JsonValue::kValueBytes - 1, "\xE4\xB8\xAD", JsonValue::kValueBytes - 1},
      {"3 bytes, two inside", JsonValue::kValueBytes - 2, "\xE4\xB8\xAD", JsonValue::kValueBytes - 2},
      {"4 bytes, three inside", JsonValue::kValueBytes - 3, "\xF0\x9F\x98\x80", JsonValue::kValueBytes - 3},
      {"4 bytes ending at the limit", JsonValue::kValueBytes - 4, "\xF0\x9F\x98\x80", JsonValue::kValueBytes},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.ascii, 'a') + c.character + std::string(10, 'z');
    const std::string json = JsonValue::Text(text.c_str()).json();
    const std::string head = "{\"text\":\"", tail = "\",\"bytes\":" + std::to_string(text.size()) + "}";
    ASSERT_GT(json.size(), head.size() + tail.size()) << c.what;
    const std::string kept = json.substr(head.size(), json.size() - head.size() - tail.size());
    EXPECT_EQ(json.substr(0, head.size()) + json.substr(json.size() - tail.size()), head + tail) << c.what;
    EXPECT_EQ(kept.size(), c.kept) << c.what;
    EXPECT_TRUE(kept == text.substr(0, c.kept)) << c.what;
  }
}

}  // namespace
}  // namespace slstub
