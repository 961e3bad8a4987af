// printf-style formatting for formats that come from data, such as a skin's string table
// ("发送给%s", "截图%d%d%d%d%d%d"), where a format must never read an argument it was not given.
//
// Understood: %d %i %u %x %X %c %s and %%, with the flags '-', '0', '+' and ' ', a width and a
// precision (for %s the most characters to take); length modifiers (l, h, ll, ...) are
// accepted and ignored, so "%ls" and "%lu" work too. Conversion k takes argument k, which
// must be of its kind: a number for d, i, u, x, X and c, a text for s. A conversion with no
// argument left or of the wrong kind (its argument is then passed over), and any other
// conversion (%n, %p, %f, ...), is copied into the result as it stands. In a wide format "%s" takes a wide text, as the
// Windows runtime's wide printf has it.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace nbase {

class FormatArg {
 public:
  FormatArg(int value) : number_(value) {}                       // NOLINT: implicit by design
  FormatArg(long value) : number_(value) {}                      // NOLINT
  FormatArg(long long value) : number_(value) {}                 // NOLINT
  FormatArg(unsigned value) : number_(value) {}                  // NOLINT
  FormatArg(unsigned long value) : number_(value) {}             // NOLINT
  FormatArg(unsigned long long value) : number_(static_cast<long long>(value)) {}  // NOLINT
  FormatArg(unsigned short value) : number_(value) {}            // NOLINT
  FormatArg(unsigned char value) : number_(value) {}             // NOLINT
  FormatArg(const wchar_t* text) : is_text_(true), text_(text ? text : L"") {}  // NOLINT
  FormatArg(const std::wstring& text) : is_text_(true), text_(text) {}          // NOLINT

  bool is_text() const { return is_text_; }
  long long number() const { return number_; }
  const std::wstring& text() const { return text_; }

 private:
  bool is_text_ = false;
  long long number_ = 0;
  std::wstring text_;
};

std::wstring FormatText(const std::wstring& format, std::initializer_list<FormatArg> args);

}  // namespace nbase
