// Invariant: the addon logger writes "[file - function - line] message" entries through
// glog at the severity and header line of its level table, drops entries below the minimum
// level or with a missing part, and replaces entries too large to format by the overflow
// text.
#include <gtest/gtest.h>
#include <glog/logging.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "cvlogger/cvlogger.h"

namespace VodIdo {
namespace {

struct Entry {
  google::LogSeverity severity;
  std::string file;
  int line;
  std::string text;
};

class CaptureSink : public google::LogSink {
 public:
  void send(google::LogSeverity severity, const char*, const char* base_filename, int line,
            const struct ::tm*, const char* message, size_t message_len) override {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back({severity, base_filename, line, std::string(message, message_len)});
  }
  std::vector<Entry> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(entries_);
  }

 private:
  std::mutex lock_;
  std::vector<Entry> entries_;
};

class AddonLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    SetLogFolder(WideToUtf8(std::wstring(temp) + L"cvlogger_test").c_str());
    GetLogger().min_level = kLogInfo;
    google::AddLogSink(&sink_);
  }
  void TearDown() override { google::RemoveLogSink(&sink_); }
  CaptureSink sink_;
};

TEST_F(AddonLoggerTest, LevelsMapToSeveritiesAndHeaderLines) {
  // Catches: a wrong severity or line for a level, an unknown level dropped rather than
  // written as information, the minimum level not applied (or applied signed).
  LogFormatA(0, L"f.cpp", L"N::F", 1, "zero");
  LogFormatA(1, L"f.cpp", L"N::F", 2, "one");
  LogFormatW(2, L"f.cpp", L"N::F", 3, L"two %d", 2);
  LogFormatA(7, L"f.cpp", L"N::F", 4, "seven");
  GetLogger().min_level = kLogWarning;
  LogFormatA(0, L"f.cpp", L"N::F", 5, "dropped");
  LogFormatA(200, L"f.cpp", L"N::F", 6, "high");
  std::vector<Entry> entries = sink_.Take();
  ASSERT_EQ(entries.size(), 5u);
  const struct {
    google::LogSeverity severity;
    int line;
    const char* text;
  } expected[] = {{google::GLOG_INFO, 138, "[f.cpp - N::F - 1] zero"},
                  {google::GLOG_WARNING, 144, "[f.cpp - N::F - 2] one"},
                  {google::GLOG_ERROR, 150, "[f.cpp - N::F - 3] two 2"},
                  {google::GLOG_INFO, 162, "[f.cpp - N::F - 4] seven"},
                  {google::GLOG_INFO, 162, "[f.cpp - N::F - 6] high"}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].severity, expected[i].severity) << i;
    EXPECT_EQ(entries[i].file, "cvlogger.h") << i;
    EXPECT_EQ(entries[i].line, expected[i].line) << i;
    EXPECT_EQ(entries[i].text, expected[i].text) << i;
  }
}

TEST_F(AddonLoggerTest, MissingPartsWriteNothing) {
  // Catches: a null file, function or format dereferenced or written.
  LogFormatA(2, nullptr, L"F", 1, "x");
  LogFormatA(2, L"f", nullptr, 1, "x");
  LogFormatA(2, L"f", L"F", 1, nullptr);
  LogFormatW(2, nullptr, L"F", 1, L"x");
  LogFormatW(2, L"f", L"F", 1, nullptr);
  EXPECT_TRUE(sink_.Take().empty());
}

TEST_F(AddonLoggerTest, TextIsUtf8AndLargeEntriesOverflow) {
  // Catches: wide or narrow text not written as UTF-8, medium entries cut at 1024 units,
  // the size limits off by one, an over-long entry formatted (or lost) instead of replaced.
  const std::wstring file = L"src/x.cpp";
  const std::wstring function = L"VodIdo::X";
  const std::string medium(5000, 'm');  // beyond the 1024-unit buffers of small entries
  LogFormatA(0, file.c_str(), function.c_str(), 8, "%s", medium.c_str());
  LogFormatW(0, file.c_str(), function.c_str(), 9, L"%ls", L"\u4e2d\u6587");
  LogFormatA(0, file.c_str(), function.c_str(), 9, "%s", "\xe4\xb8\xad");
  // Narrow size = length + 2 * (file + function) + 43, limit 0xF000.
  const std::size_t narrow_fixed = 2 * (file.size() + function.size()) + 43;
  const std::string narrow_fits(0xF000 - 1 - narrow_fixed, 'n');
  const std::string narrow_over(0xF000 - narrow_fixed, 'n');
  LogFormatA(0, file.c_str(), function.c_str(), 10, "%s", narrow_fits.c_str());
  LogFormatA(0, file.c_str(), function.c_str(), 11, "%s", narrow_over.c_str());
  // Wide size = length + file + function + 22; twice the size must stay below 0xF000.
  const std::size_t wide_fixed = file.size() + function.size() + 22;
  const std::wstring wide_fits(0xF000 / 2 - 1 - wide_fixed, L'w');
  const std::wstring wide_over(0xF000 / 2 - wide_fixed, L'w');
  LogFormatW(0, file.c_str(), function.c_str(), 12, L"%ls", wide_fits.c_str());
  LogFormatW(0, file.c_str(), function.c_str(), 13, L"%ls", wide_over.c_str());
  std::vector<Entry> all = sink_.Take();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0].text, "[src/x.cpp - VodIdo::X - 8] " + medium);
  const Entry* e = &all[1];
  EXPECT_EQ(e[0].text, "[src/x.cpp - VodIdo::X - 9] \xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(e[1].text, "[src/x.cpp - VodIdo::X - 9] \xe4\xb8\xad");
  // Entries just below the limits are formatted whole; glog then keeps the first 30000
  // bytes or so of any message (its own limit).
  auto starts = [](const std::string& text, const std::string& whole) {
    return text.size() >= 29000 && whole.compare(0, text.size(), text) == 0;
  };
  EXPECT_TRUE(starts(e[2].text, "[src/x.cpp - VodIdo::X - 10] " + narrow_fits));
  const std::string overflow = "cv logger buffer is bigger than 60k so it is over flow";
  EXPECT_EQ(e[3].text, "[src/x.cpp - VodIdo::X - 11] " + overflow);
  EXPECT_TRUE(starts(e[4].text, "[src/x.cpp - VodIdo::X - 12] " + std::string(wide_fits.size(), 'w')));
  EXPECT_EQ(e[5].text, "[src/x.cpp - VodIdo::X - 13] " + overflow);
}

TEST(TextConversion, RoundTripAndEmpty) {
  // Catches: a lost last character, a terminator counted into the text.
  EXPECT_EQ(Utf8ToWide("a\xe4\xb8\xad\xf0\x9f\x98\x80"), L"a\u4e2d\U0001F600");
  EXPECT_EQ(WideToUtf8(L"a\u4e2d\U0001F600"), "a\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_EQ(WideToUtf8(L""), "");
}

}  // namespace
}  // namespace VodIdo
