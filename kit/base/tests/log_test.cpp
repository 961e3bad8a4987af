// The log file: trimmed at start once it reaches 2 MiB to its last 1 MiB, every line in
// the fixed format with the UTF-8 byte-order mark at the head of a new file, wide text as
// UTF-8 and narrow text byte for byte, only statements the level admits.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "base/log/log.h"

namespace {

std::wstring TempDir() {
  wchar_t base[MAX_PATH];
  ::GetTempPathW(MAX_PATH, base);
  std::wstring dir = std::wstring(base) + L"kit_log_test_" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\";
}

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::wstring& path, const std::string& data) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// Fault: the trim cuts one byte too early or too late, keeps the wrong end of the file,
// or leaves the ".old" file behind.
TEST(LogTrim, CutsAtTwoMebibytesToTheLastMebibyte) {
  struct Case {
    size_t size;
    bool trimmed;
  } cases[] = {{2097152, true}, {2097151, false}, {2097152 + 12345, true}, {0, false}};
  const std::wstring dir = TempDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::wstring path = dir + L"trim.txt";
    const std::string original = Pattern(c.size);
    WriteAll(path, original);
    ASSERT_TRUE(nbase::Log_Impl::GetInstance()->TrimLogFile(path));
    const std::string now = ReadAll(path);
    if (c.trimmed)
      EXPECT_TRUE(now == original.substr(original.size() - 1048576)) << "size " << now.size();
    else
      EXPECT_TRUE(now == original) << "size " << now.size();
    EXPECT_FALSE(Exists(path + L".old"));
  }
}

// Fault: the trim of a missing file fails or creates something other than an empty file.
TEST(LogTrim, CreatesAMissingFileEmpty) {
  const std::wstring path = TempDir() + L"missing.txt";
  ::DeleteFileW(path.c_str());
  ASSERT_TRUE(nbase::Log_Impl::GetInstance()->TrimLogFile(path));
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(ReadAll(path), "");
}

class LogLines : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempDir() + L"lines";
    ::CreateDirectoryW(dir_.c_str(), nullptr);
    path_ = dir_ + L"\\vuz_oruzu_zad.txt";
    ::DeleteFileW(path_.c_str());
    auto* log = nbase::Log_Impl::GetInstance();
    log->SetLogDir(dir_);
    log->SetLogFilePrefix(L"vuz_oruzu_zad");
    log->AddFlags(nbase::Log_Impl::kFlagNoDateInName);
    log->SetLogLevel(nbase::LV_APP);
  }
  void TearDown() override { nbase::Log_Impl::GetInstance()->SetLogDir(L""); }

  std::wstring dir_;
  std::wstring path_;
};

// Fault: the line format differs from the fixed one (brackets, date, ids, source, tag,
// CR LF), the byte-order mark is missing or repeated, or the file name is wrong.
TEST_F(LogLines, LinesHaveTheFixedFormatAfterOneByteOrderMark) {
  EXPECT_EQ(nbase::Log_Impl::GetInstance()->GetLogFilePath(), path_);
  KIT_LOG(nbase::LV_APP, "setup.cpp", 171, L"------- start setup -------");
  KIT_LOG(nbase::LV_APP, "setup.cpp", 172, L"app: run message loop");
  const std::string text = ReadAll(path_);
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  const std::string ids = std::to_string(::GetCurrentProcessId()) + "/" + std::to_string(::GetCurrentThreadId());
  const std::regex line(
      "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} " + ids + " setup\\.cpp:(\\d+) LV_APP\\] (.*)\r\n");
  std::string rest = text.substr(3);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rest, m, line, std::regex_constants::match_continuous)) << rest;
  EXPECT_EQ(m[1], "171");
  EXPECT_EQ(m[2], "------- start setup -------");
  rest = m.suffix();
  ASSERT_TRUE(std::regex_search(rest, m, line, std::regex_constants::match_continuous)) << rest;
  EXPECT_EQ(m[1], "172");
  EXPECT_EQ(m[2], "app: run message loop");
  EXPECT_EQ(m.suffix(), "");
}

// Fault: wide text passed with %ls comes out mangled (mingw's %s is narrow), narrow bytes
// are re-encoded, a compiler path shows instead of the base name, or levels above the
// logger's are written.
TEST_F(LogLines, TextEncodingsSourceNamesAndLevels) {
  KIT_LOG(nbase::LV_APP, "setup_data.cpp", 647, L"new_setup_path: %ls", L"C:\\安装\\x");
  KIT_LOG_A(nbase::LV_APP, "setup_data.cpp", 664, "%s %d", "\xC9\xB1\xBD\xF8\xB3\xCC", 5);
  KIT_LOG(nbase::LV_ERR, "C:\\build\\src\\setup_misc.cpp", 3, L"failed");
  KIT_LOG(nbase::LV_PRO, "setup.cpp", 1, L"too detailed");
  const std::string text = ReadAll(path_);
  EXPECT_NE(text.find("setup_data.cpp:647 LV_APP] new_setup_path: C:\\\xE5\xAE\x89\xE8\xA3\x85\\x\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("setup_data.cpp:664 LV_APP] \xC9\xB1\xBD\xF8\xB3\xCC 5\r\n"), std::string::npos);
  EXPECT_NE(text.find(" setup_misc.cpp:3 LV_ERR] failed\r\n"), std::string::npos);
  EXPECT_EQ(text.find("too detailed"), std::string::npos);
}

// Fault: a file that the start-up trim created empty never gets its byte-order mark.
TEST_F(LogLines, FileCreatedEmptyByTheTrimGetsTheMark) {
  ASSERT_TRUE(nbase::Log_Impl::GetInstance()->TrimLogFile(path_));
  KIT_LOG(nbase::LV_APP, "setup.cpp", 180, L"app: leave message loop");
  EXPECT_EQ(ReadAll(path_).substr(0, 3), "\xEF\xBB\xBF");
}

// Fault: logging between a failing call and GetLastError changes the error code.
TEST_F(LogLines, LoggingKeepsTheLastError) {
  ::SetLastError(ERROR_PATH_NOT_FOUND);
  KIT_LOG(nbase::LV_APP, "setup_data.cpp", 652, L"create dir %ls : %d", L"C:\\x", 3);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(LogLevelTags, EveryLevelHasItsTag) {
  const char* expected[] = {"LV_KER", "LV_ASS", "LV_ERR", "LV_WAR", "LV_INT", "LV_APP", "LV_PRO"};
  for (int level = 0; level <= 6; ++level) EXPECT_STREQ(nbase::Log_Impl::LevelTag(level), expected[level]);
  EXPECT_STREQ(nbase::Log_Impl::LevelTag(7), "NONE");
  EXPECT_STREQ(nbase::Log_Impl::LevelTag(-1), "NONE");
}

}  // namespace
