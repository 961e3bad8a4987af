#include "send_info.h"

#include <algorithm>

#include "base/util/format_text.h"

namespace {

constexpr size_t kMaxWeight = 128;
constexpr size_t kMaxUnits = 64;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 units plus UTF-8 bytes; an unpaired surrogate counts as U+FFFD (3 bytes).
size_t Weight(const std::wstring& text) {
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      bytes += 4;
      ++i;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  return text.size() + bytes;
}

// Drops a high surrogate left at the end without its partner.
void DropSplitPair(std::wstring* text) {
  if (!text->empty() && IsHighSurrogate(text->back())) text->pop_back();
}

}  // namespace

std::wstring FormatSendInfo(const std::wstring& format, const std::wstring& info) {
  if (format.empty()) return std::wstring();
  return nbase::FormatText(format, {info});
}

std::wstring ShortenSendInfo(const std::wstring& text) {
  if (Weight(text) <= kMaxWeight) return text;
  std::wstring cut = text.substr(0, std::min(text.size(), kMaxUnits));
  DropSplitPair(&cut);
  while (!cut.empty() && Weight(cut) > kMaxWeight) {
    cut.pop_back();
    DropSplitPair(&cut);  // a low surrogate gone leaves its high one: it goes too
  }
  return cut + L"...";
}
