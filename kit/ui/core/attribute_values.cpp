#include "ui/core/attribute_values.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "base/util/string_util.h"

namespace ui {
namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::vector<int> ParseIntList(const std::wstring& text) {
  std::vector<int> values;
  const wchar_t* p = text.c_str();
  while (*p) {
    while (*p && (IsSpace(*p) || *p == L',')) ++p;
    if (!*p) break;
    wchar_t* end = nullptr;
    long v = std::wcstol(p, &end, 10);
    if (end == p) break;  // not a number: stop at what parsed so far
    values.push_back(static_cast<int>(v));
    p = end;
  }
  return values;
}

}  // namespace

std::wstring TrimSpaces(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::wstring ToLowerAscii(std::wstring text) {
  for (auto& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

bool ParseBool(const std::wstring& text, bool fallback) {
  std::wstring t = ToLowerAscii(TrimSpaces(text));
  if (t == L"true" || t == L"1" || t == L"yes") return true;
  if (t == L"false" || t == L"0" || t == L"no") return false;
  return fallback;
}

int ParseInt(const std::wstring& text, int fallback) {
  std::wstring t = TrimSpaces(text);
  if (t.empty()) return fallback;
  wchar_t* end = nullptr;
  long v = std::wcstol(t.c_str(), &end, 10);
  if (end == t.c_str() || *end != 0) return fallback;
  return static_cast<int>(v);
}

int ParseLeadingInt(const std::wstring& text) {
  return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

int ParseLength(const std::wstring& text, int fallback) {
  std::wstring t = ToLowerAscii(TrimSpaces(text));
  if (t == L"auto") return kLengthAuto;
  if (t == L"stretch") return kLengthStretch;
  int v = ParseInt(t, fallback);
  return v < 0 && v != fallback ? fallback : v;
}

Edges ParseEdges(const std::wstring& text) {
  std::vector<int> v = ParseIntList(text);
  if (v.size() == 1) return {v[0], v[0], v[0], v[0]};
  Edges e;
  if (v.size() > 0) e.left = v[0];
  if (v.size() > 1) e.top = v[1];
  if (v.size() > 2) e.right = v[2];
  if (v.size() > 3) e.bottom = v[3];
  return e;
}

Size ParseSize(const std::wstring& text) {
  std::vector<int> v = ParseIntList(text);
  Size s;
  if (v.size() > 0) s.cx = v[0];
  if (v.size() > 1) s.cy = v[1];
  return s;
}

bool ParseColourLiteral(const std::wstring& text, Colour* out) {
  std::wstring t = TrimSpaces(text);
  std::wstring digits;
  if (!t.empty() && t[0] == L'#') {
    digits = t.substr(1);
  } else if (t.size() > 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) {
    digits = t.substr(2);
  } else {
    return false;
  }
  if (digits.size() != 6 && digits.size() != 8) return false;
  for (wchar_t c : digits) {
    if (!std::iswxdigit(c)) return false;
  }
  unsigned long v = std::wcstoul(digits.c_str(), nullptr, 16);
  if (digits.size() == 6) v |= 0xFF000000ul;
  *out = static_cast<Colour>(v);
  return true;
}

std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& text) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsSpace(text[i])) ++i;
    size_t key_begin = i;
    while (i < n && text[i] != L'=' && !IsSpace(text[i])) ++i;
    std::wstring key = text.substr(key_begin, i - key_begin);
    while (i < n && IsSpace(text[i])) ++i;
    if (i >= n || text[i] != L'=') {
      if (!key.empty()) pairs.emplace_back(key, L"");
      // Skip a stray word without a value.
      continue;
    }
    ++i;  // '='
    while (i < n && IsSpace(text[i])) ++i;
    std::wstring value;
    if (i < n && (text[i] == L'"' || text[i] == L'\'')) {
      wchar_t quote = text[i++];
      size_t value_begin = i;
      while (i < n && text[i] != quote) ++i;
      value = text.substr(value_begin, i - value_begin);
      if (i < n) ++i;  // closing quote
    } else {
      size_t value_begin = i;
      while (i < n && !IsSpace(text[i])) ++i;
      value = text.substr(value_begin, i - value_begin);
    }
    if (!key.empty()) pairs.emplace_back(key, value);
  }
  return pairs;
}

ImageSource ImageSource::Parse(const std::wstring& text) {
  ImageSource image;
  image.text = text;
  std::wstring t = TrimSpaces(text);
  if (t.empty()) return image;
  if (t.find(L'=') == std::wstring::npos) {
    image.file = t;
    return image;
  }
  for (const auto& [key, value] : ParseAttributeList(t)) {
    std::wstring k = ToLowerAscii(key);
    if (k == L"file" || k == L"res") {
      image.file = value;
    } else if (k == L"source") {
      Edges e = ParseEdges(value);
      image.source = {e.left, e.top, e.right, e.bottom};
    } else if (k == L"corner") {
      image.corner = ParseEdges(value);
    } else if (k == L"dest") {
      Edges e = ParseEdges(value);
      image.dest = {e.left, e.top, e.right, e.bottom};
    } else if (k == L"fade") {
      image.fade = std::max(0, std::min(255, ParseInt(value, 255)));
    } else if (k == L"xtiled") {
      image.xtiled = ParseBool(value, false);
    } else if (k == L"ytiled") {
      image.ytiled = ParseBool(value, false);
    }
  }
  return image;
}

std::wstring Utf8ToWide(const std::string& text) { return nbase::UTF8ToUTF16(text); }

std::string WideToUtf8(const std::wstring& text) { return nbase::UTF16ToUTF8(text); }

}  // namespace ui
