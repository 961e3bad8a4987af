#include "base/util/format_text.h"

#include <cwctype>
#include <vector>

namespace nbase {
namespace {

struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool space = false;
  int width = 0;
  int precision = -1;
  wchar_t conversion = 0;
};

// Reads a conversion after '%' starting at `i`; returns the index after it, or `npos` when
// the text ends first.
size_t ReadSpec(const std::wstring& format, size_t i, Spec* spec) {
  const size_t n = format.size();
  for (; i < n; ++i) {
    wchar_t c = format[i];
    if (c == L'-') spec->left = true;
    else if (c == L'0') spec->zero = true;
    else if (c == L'+') spec->plus = true;
    else if (c == L' ') spec->space = true;
    else if (c == L'#') continue;
    else break;
  }
  for (; i < n && format[i] >= L'0' && format[i] <= L'9'; ++i) {
    if (spec->width < 100000) spec->width = spec->width * 10 + (format[i] - L'0');
  }
  if (i < n && format[i] == L'.') {
    spec->precision = 0;
    for (++i; i < n && format[i] >= L'0' && format[i] <= L'9'; ++i) {
      if (spec->precision < 100000) spec->precision = spec->precision * 10 + (format[i] - L'0');
    }
  }
  while (i < n && (format[i] == L'l' || format[i] == L'h' || format[i] == L'L' || format[i] == L'q' ||
                   format[i] == L'j' || format[i] == L'z' || format[i] == L't' || format[i] == L'I')) {
    ++i;
  }
  if (i >= n) return std::wstring::npos;
  spec->conversion = format[i];
  return i + 1;
}

std::wstring Digits(unsigned long long value, unsigned base, bool upper) {
  const wchar_t* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring out;
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value);
  return out;
}

std::wstring Pad(std::wstring body, const std::wstring& sign, const Spec& spec, bool numeric) {
  const size_t length = sign.size() + body.size();
  if (spec.width <= 0 || static_cast<size_t>(spec.width) <= length) return sign + body;
  const size_t fill = static_cast<size_t>(spec.width) - length;
  if (spec.left) return sign + body + std::wstring(fill, L' ');
  if (spec.zero && numeric && spec.precision < 0) return sign + std::wstring(fill, L'0') + body;
  return std::wstring(fill, L' ') + sign + body;
}

bool IsNumberConversion(wchar_t c) {
  return c == L'd' || c == L'i' || c == L'u' || c == L'x' || c == L'X' || c == L'c';
}

std::wstring Convert(const Spec& spec, const FormatArg& arg) {
  if (spec.conversion == L's') {
    std::wstring text = arg.text();
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text.resize(spec.precision);
    return Pad(text, L"", spec, false);
  }
  if (spec.conversion == L'c') return Pad(std::wstring(1, static_cast<wchar_t>(arg.number())), L"", spec, false);
  long long value = arg.number();
  std::wstring sign;
  std::wstring body;
  if (spec.conversion == L'd' || spec.conversion == L'i') {
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    if (value < 0) sign = L"-";
    else if (spec.plus) sign = L"+";
    else if (spec.space) sign = L" ";
    body = Digits(magnitude, 10, false);
  } else {
    // As printf reads an int argument: a negative value shows its 32-bit two's complement.
    unsigned long long bits = value < 0 ? static_cast<unsigned long long>(static_cast<uint32_t>(value))
                                        : static_cast<unsigned long long>(value);
    body = Digits(bits, spec.conversion == L'u' ? 10 : 16, spec.conversion == L'X');
  }
  if (spec.precision >= 0 && body.size() < static_cast<size_t>(spec.precision))
    body.insert(0, static_cast<size_t>(spec.precision) - body.size(), L'0');
  return Pad(body, sign, spec, true);
}

}  // namespace

std::wstring FormatText(const std::wstring& format, std::initializer_list<FormatArg> args) {
  std::vector<const FormatArg*> pending;
  for (const FormatArg& arg : args) pending.push_back(&arg);
  size_t next = 0;
  std::wstring out;
  const size_t n = format.size();
  size_t i = 0;
  while (i < n) {
    wchar_t c = format[i];
    if (c != L'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == L'%') {
      out.push_back(L'%');
      i += 2;
      continue;
    }
    Spec spec;
    size_t end = ReadSpec(format, i + 1, &spec);
    if (end == std::wstring::npos) {
      out.append(format, i, std::wstring::npos);
      break;
    }
    const bool wants_text = spec.conversion == L's';
    const bool wants_number = IsNumberConversion(spec.conversion);
    const FormatArg* arg = (wants_text || wants_number) && next < pending.size() ? pending[next++] : nullptr;
    if (arg && arg->is_text() == wants_text) {
      out += Convert(spec, *arg);
    } else {
      out.append(format, i, end - i);  // not ours to read: kept as written
    }
    i = end;
  }
  return out;
}

}  // namespace nbase
