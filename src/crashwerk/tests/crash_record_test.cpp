// Invariant: the crash record is jsoncpp's styled layout with the record's own escaping
// (UTF-8 kept, control bytes as upper-case \u escapes, values cut at NUL), CR LF line breaks
// and a final empty line; and the bytes the crash filter assembles at crash time from the
// prepared segments equal the record built whole.
#include <gtest/gtest.h>

#include <string>

#include "cvlogger/cvlogger.h"
#include "im_module/crash_record.h"
#include "im_module/dump_info.h"

namespace VodIdo {
namespace {

std::string Record(const std::string& user_id) {
  DumpInfo info{"a1", "c9", user_id, "138", "1.2.3", "D:\\dumps\\"};
  return FormatCrashRecord(info, "D:\\dumps\\PC_1.2.3_a1_c9_20210304_050607.dmp", "1614834367000");
}

// The userId line of a record.
std::string UserIdValue(const std::string& record) {
  const std::string key = "      \"userId\" : \"";
  std::size_t begin = record.find(key) + key.size();
  return record.substr(begin, record.find("\"\r\n   }", begin) - begin);
}

TEST(CrashRecord, WholeLayout) {
  // Catches: a different indentation, separator, member order, line break or ending.
  EXPECT_EQ(Record("u7"),
            "{\r\n"
            "   \"crash\" : {\r\n"
            "      \"accid\" : \"a1\",\r\n"
            "      \"appVersion\" : \"1.2.3\",\r\n"
            "      \"channel\" : \"PC\",\r\n"
            "      \"companyId\" : \"c9\",\r\n"
            "      \"file\" : \"D:\\\\dumps\\\\PC_1.2.3_a1_c9_20210304_050607.dmp\",\r\n"
            "      \"logTime\" : \"1614834367000\",\r\n"
            "      \"logType\" : \"crash\",\r\n"
            "      \"mobile\" : \"138\",\r\n"
            "      \"userId\" : \"u7\"\r\n"
            "   }\r\n"
            "}\r\n"
            "\r\n");
}

TEST(CrashRecord, Escaping) {
  // Catches: jsoncpp's \u escapes of non-ASCII text or its lower-case hex left in the file,
  // a literal backslash-u in the text taken for an escape, a NUL not ending the value.
  const struct {
    std::string value;
    std::string written;
  } cases[] = {
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash/", "back\\\\slash/"},
      {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
      {"\x01\x0b\x1a\x1f", "\\u0001\\u000B\\u001A\\u001F"},
      {"\x7f", "\x7f"},
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},  // Chinese text stays UTF-8
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // outside the BMP too
      {"\\u00e9 \\u001f", "\\\\u00e9 \\\\u001f"},               // text that looks like escapes
      {std::string("cut\0here", 8), "cut"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UserIdValue(Record(c.value)), c.written) << c.value;
}

TEST(PreparedCrashFiles, CrashTimeBytesEqualTheWholeRecord) {
  // Catches: segments split at the wrong place, a time part or logTime written with the wrong
  // width, a dump path that differs from the name the record gives.
  const DumpInfo infos[] = {
      {"a1", "c9", "u", "m", "1.2.3", "D:\\dumps\\"},
      {"", "", "", "", "", ""},
      {"acc", "\xe5\x85\xac\xe5\x8f\xb8", "q\"\x01\\", "\n", "9", "C:\\x y\\"},
      {"a", "b", "c", "d", "e", "C:\\dumps"},
  };
  const struct {
    int time[6];
    unsigned long long seconds;
    const char* stamp;
    const char* log_time;
  } moments[] = {
      {{2021, 3, 4, 5, 6, 7}, 1614834367ULL, "20210304_050607", "1614834367000"},
      {{0, 0, 0, 0, 0, 0}, 0ULL, "00000000_000000", "0"},
      {{12345, 12, 31, 23, 59, 59}, 18446744073709551ULL, "123451231_235959",
       "18446744073709551000"},
  };
  for (const DumpInfo& info : infos) {
    PreparedCrashFiles files(info);
    for (const auto& m : moments) {
      std::wstring path = files.DumpPathAt(m.time);
      std::wstring expected_path = Utf8ToWide(info.dumpDir) + L"PC_" + Utf8ToWide(info.appVersion) +
                                   L"_" + Utf8ToWide(info.accid) + L"_" +
                                   Utf8ToWide(info.companyId) + L"_" + Utf8ToWide(m.stamp) + L".dmp";
      EXPECT_EQ(path, expected_path);
      std::size_t length = 0;
      const char* bytes = files.RecordBytes(m.seconds, &length);
      EXPECT_EQ(std::string(bytes, length), FormatCrashRecord(info, WideToUtf8(path), m.log_time));
    }
    EXPECT_EQ(std::wstring(files.RecordPath()), Utf8ToWide(info.dumpDir) + L"cv_dump.ini");
  }
}

}  // namespace
}  // namespace VodIdo
