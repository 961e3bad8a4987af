// The send info: formatted with the table's format and shortened to 128 "weight" (UTF-16
// units plus UTF-8 bytes) with "...", never splitting a surrogate pair.
#include <gtest/gtest.h>

#include <string>

#include "send_info.h"

namespace {

const std::wstring kFormat = L"发送给%s";

TEST(SendInfo, FormatsAndShortensByWeight) {
  // Two CJK characters: no shortening.
  EXPECT_EQ(ShortenSendInfo(FormatSendInfo(kFormat, L"张三")), L"发送给张三");
  // 100 ASCII letters after the format: "发送给", the first 58 letters and "...".
  const std::wstring letters(100, L'a');
  EXPECT_EQ(ShortenSendInfo(FormatSendInfo(kFormat, letters)), L"发送给" + std::wstring(58, L'a') + L"...");
  // Exactly 64 ASCII characters (weight 128) stay whole; 65 are cut to 64 and "...".
  EXPECT_EQ(ShortenSendInfo(std::wstring(64, L'x')), std::wstring(64, L'x'));
  EXPECT_EQ(ShortenSendInfo(std::wstring(65, L'x')), std::wstring(64, L'x') + L"...");
  // 40 CJK characters keep 32.
  EXPECT_EQ(ShortenSendInfo(std::wstring(40, L'中')), std::wstring(32, L'中') + L"...");
  // Without a format in the table there is no send info.
  EXPECT_EQ(FormatSendInfo(L"", L"张三"), L"");
}

TEST(SendInfo, NeverSplitsASurrogatePair) {
  const std::wstring face = L"\xD83D\xDE00";  // one emoji: two units, four UTF-8 bytes
  // 63 letters then emoji: the 64-unit cut would keep only the pair's first half.
  std::wstring text = std::wstring(63, L'a') + face + face;
  std::wstring cut = ShortenSendInfo(text);
  // Fault: a lone high surrogate before the "..." (shown as a broken character).
  EXPECT_EQ(cut, std::wstring(63, L'a') + L"...");
  // 59 letters then emoji: dropping units from the end one at a time would stop at a lone
  // high surrogate (59 x 2 + 6 + 4 = 128 fits); the pair goes whole.
  text = std::wstring(59, L'a') + face + face + face + face + face;
  EXPECT_EQ(ShortenSendInfo(text), std::wstring(59, L'a') + face + L"...");
}

TEST(SendInfo, SurrogatePairsNearTheLimit) {
  // An emoji weighs 6 (two units, four UTF-8 bytes). Faults: a pair weighed as two lone
  // surrogates (3 bytes each), the limit taken as exclusive, or a pair split at the cut.
  const std::wstring face = L"\xD83D\xDE00";
  auto faces = [&face](int n) {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += face;
    return text;
  };
  struct Case {
    std::wstring text;
    std::wstring want;
  } const cases[] = {
      {faces(21), faces(21)},                                                   // 126: whole
      {faces(22), faces(21) + L"..."},                                          // 132: 21 stay
      {std::wstring(61, L'a') + face, std::wstring(61, L'a') + face},           // 128: whole
      {std::wstring(62, L'a') + face, std::wstring(62, L'a') + L"..."},         // 130: the pair goes
      {std::wstring(2, L'a') + faces(21), std::wstring(2, L'a') + faces(20) + L"..."},  // 130
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenSendInfo(c.text), c.want) << c.text.size() << " units";
}

}  // namespace
