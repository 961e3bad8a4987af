// Invariant: handles, session keys and option-7 texts cross between JavaScript and the
// vendor unchanged: decimal handle texts read like the client always wrote them, and
// wide texts are real UTF-16 within the vendor's 260-unit buffer.
#include <gtest/gtest.h>

#include <string>

#include "handle_text.h"
#include "wide_text.h"

namespace remowerk {
namespace {

TEST(HandleText, ReadsDecimalTextLikeTheClientWritesIt) {
  // Catches a parser that stops at 2^31, rejects signs or blanks, or wraps on overflow.
  const struct {
    const char* text;
    uint32_t handle;
  } cases[] = {
      {"4294967295", 4294967295u}, {" 42abc", 42},        {"abc", 0},
      {"-1", 4294967295u},         {"+7", 7},             {"\t\r\n 300", 300},
      {"", 0},                     {"-", 0},              {"0x10", 0},
      {"4294967296", 4294967295u}, {"99999999999999999999", 4294967295u},
      {"-4294967295", 1},          {"2147483648", 2147483648u}, {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(HandleFromText(c.text), c.handle) << c.text;
}

TEST(HandleText, WritesUnsignedDecimalAndHexSessionKeys) {
  // Catches a signed rendering of handles above 2^31 and a wrong key format.
  EXPECT_EQ(HandleToText(0), "0");
  EXPECT_EQ(HandleToText(2147483648u), "2147483648");
  EXPECT_EQ(HandleToText(4294967295u), "4294967295");
  EXPECT_EQ(SessionKey(300, 10), "12c_a");
  EXPECT_EQ(SessionKey(4294967295u, 0), "ffffffff_0");
}

std::u16string Units(const WideTextBuffer& buffer) {
  return std::u16string(buffer.units, (buffer.size_in_bytes - 2) / 2);
}

TEST(WideText, AsciiKeepsTheBytesOfAByteWideningUpTo259Units) {
  // Catches an off-by-one at the buffer's end and a missing terminator.
  const WideTextBuffer abc = ToWideTextBuffer("abc");
  EXPECT_EQ(Units(abc), u"abc");
  EXPECT_EQ(abc.size_in_bytes, 8u);
  EXPECT_EQ(abc.units[3], 0);

  const WideTextBuffer longest = ToWideTextBuffer(std::string(259, 'x'));
  EXPECT_EQ(longest.size_in_bytes, 520u);
  EXPECT_EQ(longest.units[258], u'x');
  EXPECT_EQ(longest.units[259], 0);

  const WideTextBuffer too_long = ToWideTextBuffer(std::string(260, 'x'));
  EXPECT_EQ(too_long.size_in_bytes, 2u);
  EXPECT_EQ(too_long.units[0], 0);
}

TEST(WideText, DecodesUtf8IntoUtf16) {
  // Catches byte-by-byte widening (which sends 3 units per CJK character) and broken
  // surrogate pairs.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},  // 中文
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // one emoji, two units
      {"", u""},
      {std::string("ab\0cd", 5), u"ab"},  // ends at the first zero byte
  };
  for (const auto& c : cases) {
    const WideTextBuffer buffer = ToWideTextBuffer(c.utf8);
    EXPECT_EQ(Units(buffer), c.utf16) << c.utf8;
    EXPECT_EQ(buffer.size_in_bytes, 2 * c.utf16.size() + 2) << c.utf8;
  }
}

TEST(WideText, TheLimitCountsUnitsNotBytes) {
  // 258 ASCII + one CJK character is 261 bytes but 259 units: it fits.
  const WideTextBuffer fits = ToWideTextBuffer(std::string(258, 'a') + "\xE4\xB8\xAD");
  EXPECT_EQ(fits.size_in_bytes, 520u);
  EXPECT_EQ(fits.units[258], u'\u4E2D');
  // 259 ASCII + one CJK character is 260 units: refused, the empty text goes.
  const WideTextBuffer refused = ToWideTextBuffer(std::string(259, 'a') + "\xE4\xB8\xAD");
  EXPECT_EQ(refused.size_in_bytes, 2u);
  // Invalid UTF-8 is refused rather than guessed at.
  EXPECT_EQ(ToWideTextBuffer("\xFF\xFE").size_in_bytes, 2u);
}

}  // namespace
}  // namespace remowerk
