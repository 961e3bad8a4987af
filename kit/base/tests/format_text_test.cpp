// FormatText formats like printf for the conversions a string table uses, and never reads
// an argument it was not given: a format from data cannot crash the program.
#include <gtest/gtest.h>

#include "base/util/format_text.h"

namespace {

using nbase::FormatText;

TEST(FormatText, FormatsLikePrintfForTheUnderstoodConversions) {
  // Fault: %s read as a narrow string (mingw's wide printf), garbling a wide text.
  EXPECT_EQ(FormatText(L"发送给%s", {L"张三"}), L"发送给张三");
  EXPECT_EQ(FormatText(L"(%d*%d)", {200, 100}), L"(200*100)");
  // The GUID name's format: zero padding and lower-case hex.
  EXPECT_EQ(FormatText(L"%08x%04x", {0xabcdu, 0xffu}), L"0000abcd00ff");
  EXPECT_EQ(FormatText(L"%02X|%-4d|%4d|%+d", {10, 7, 7, 7}), L"0A|7   |   7|+7");
  EXPECT_EQ(FormatText(L"%.2s|%5s", {L"abc", L"hi"}), L"ab|   hi");
  EXPECT_EQ(FormatText(L"%ls and %lu", {L"wide", 42u}), L"wide and 42");
  EXPECT_EQ(FormatText(L"100%% done", {}), L"100% done");
}

TEST(FormatText, ConversionsWithoutAMatchingArgumentStayAsWritten) {
  // Fault: a table entry with more conversions than arguments reading past them (a crash
  // or stack garbage in the text), or a kind mismatch reading a number as a pointer.
  EXPECT_EQ(FormatText(L"%s%s", {L"one"}), L"one%s");
  EXPECT_EQ(FormatText(L"%d-%s", {L"text", 5}), L"%d-%s");
  EXPECT_EQ(FormatText(L"%n%p%f|%d", {3}), L"%n%p%f|3");
  EXPECT_EQ(FormatText(L"ends with %", {1}), L"ends with %");
  EXPECT_EQ(FormatText(L"截图%d%d%d%d%d%d", {2024, 3, 5, 9, 7, 3}), L"截图202435973");
}

TEST(FormatText, NegativeNumbersInHexShowTheir32BitPattern) {
  EXPECT_EQ(FormatText(L"%x %d %u", {-1, -12, -1}), L"ffffffff -12 4294967295");
}

}  // namespace
