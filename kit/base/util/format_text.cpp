#include "base/util/format_text.h"

#include <cwctype>
#include <vector>

namespace nbase {
namespace {

struct Directive {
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
size_t ReadDirective(const std::wstring& format, size_t i, Directive* directive) {
  const size_t n = format.size();
  for (; i < n; ++i) {
    wchar_t c = format[i];
    if (c == L'-')
      directive->left = true;
    else if (c == L'0')
      directive->zero = true;
    else if (c == L'+')
      directive->plus = true;
    else if (c == L' ')
      directive->space = true;
    else if (c == L'#')
      continue;
    else
      break;
  }
  for (; i < n && format[i] >= L'0' && format[i] <= L'9'; ++i) {
    if (directive->width < 100000) directive->width = directive->width * 10 + (format[i] - L'0');
  }
  if (i < n && format[i] == L'.') {
    directive->precision = 0;
    for (++i; i < n && format[i] >= L'0' && format[i] <= L'9'; ++i) {
      if (directive->precision < 100000)
        directive->precision = directive->precision * 10 + (format[i] - L'0');
    }
  }
  while (i < n &&
         (format[i] == L'l' || format[i] == L'h' || format[i] == L'L' || format[i] == L'q' ||
          format[i] == L'j' || format[i] == L'z' || format[i] == L't' || format[i] == L'I')) {
    ++i;
  }
  if (i >= n) return std::wstring::npos;
  directive->conversion = format[i];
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

std::wstring Pad(std::wstring body, const std::wstring& sign, const Directive& directive,
                 bool numeric) {
  const size_t length = sign.size() + body.size();
  if (directive.width <= 0 || static_cast<size_t>(directive.width) <= length) return sign + body;
  const size_t fill = static_cast<size_t>(directive.width) - length;
  if (directive.left) return sign + body + std::wstring(fill, L' ');
  if (directive.zero && numeric && directive.precision < 0)
    return sign + std::wstring(fill, L'0') + body;
  return std::wstring(fill, L' ') + sign + body;
}

bool IsNumberConversion(wchar_t c) {
  return c == L'd' || c == L'i' || c == L'u' || c == L'x' || c == L'X' || c == L'c';
}

std::wstring Convert(const Directive& directive, const FormatArg& arg) {
  if (directive.conversion == L's') {
    std::wstring text = arg.text();
    if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
      text.resize(directive.precision);
    return Pad(text, L"", directive, false);
  }
  if (directive.conversion == L'c')
    return Pad(std::wstring(1, static_cast<wchar_t>(arg.number())), L"", directive, false);
  long long value = arg.number();
  std::wstring sign;
  std::wstring body;
  if (directive.conversion == L'd' || directive.conversion == L'i') {
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    if (value < 0)
      sign = L"-";
    else if (directive.plus)
      sign = L"+";
    else if (directive.space)
      sign = L" ";
    body = Digits(magnitude, 10, false);
  } else {
    // As printf reads an int argument: a negative value shows its 32-bit two's complement.
    unsigned long long bits = value < 0
                                  ? static_cast<unsigned long long>(static_cast<uint32_t>(value))
                                  : static_cast<unsigned long long>(value);
    body = Digits(bits, directive.conversion == L'u' ? 10 : 16, directive.conversion == L'X');
  }
  if (directive.precision >= 0 && body.size() < static_cast<size_t>(directive.precision))
    body.insert(0, static_cast<size_t>(directive.precision) - body.size(), L'0');
  return Pad(body, sign, directive, true);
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
    Directive directive;
    size_t end = ReadDirective(format, i + 1, &directive);
    if (end == std::wstring::npos) {
      out.append(format, i, std::wstring::npos);
      break;
    }
    const bool wants_text = directive.conversion == L's';
    const bool wants_number = IsNumberConversion(directive.conversion);
    const FormatArg* arg =
        (wants_text || wants_number) && next < pending.size() ? pending[next++] : nullptr;
    if (arg && arg->is_text() == wants_text) {
      out += Convert(directive, *arg);
    } else {
      out.append(format, i, end - i);  // not ours to read: kept as written
    }
    i = end;
  }
  return out;
}

}  // namespace nbase
